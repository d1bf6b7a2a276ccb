// The bot's survey: the vehicles it keeps track of from frame to frame, how far it finds each
// junction, and how it names a light's button for a tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "app/HeapCount.h"
#include "autoplay/Autoplay.h"
#include "autoplay/Levantamento.h"
#include "core/sc_GameCtrl.h"
#include "platform/Physics.h"
#include "support/CityGame.h"
#include "support/TestWorld.h"

using namespace politica;

// A busy city played by the bot for a while, with a survey of our own that the policy also reads
// (as the bot's does): every vehicle body on the board is in it, once, and nothing else; one that
// comes in starts afresh (no speed, no approach group: nothing of a vehicle gone before); and each
// junction's distance is exact wherever the policy can tell it apart.
TEST(Levantamento, FollowsEveryVehicleOnTheBoardAndMeasuresTheJunctionsItCanReach) {
    TestWorld t(4);
    enterSurvival(t, 3);
    auto bot = iniciaAutoplay(t.world);
    Levantamento l;
    std::set<uint64_t> antes;
    int chegaram = 0, sairam = 0;
    for (int f = 0; f < 60 * 90; ++f) {
        t.frames(1);
        l.atualiza(t.world);
        std::set<uint64_t> vistos;
        ASSERT_EQ(l.corpos.size(), l.quadro.veiculos.size());
        for (size_t i = 0; i < l.quadro.veiculos.size(); ++i) {
            const Veiculo& v = l.quadro.veiculos[i];
            ASSERT_TRUE(vistos.insert(v.id).second) << "a vehicle twice";
            ASSERT_EQ(Levantamento::chave(*l.corpos[i].objeto), v.id) << "its body goes with it";
            if (f > 0 && !antes.count(v.id)) {
                ++chegaram;
                EXPECT_EQ(v.velocidade, 0.0f) << "vehicle " << v.id << " comes in with a speed";
                EXPECT_TRUE(v.grupo.empty()) << "vehicle " << v.id << " comes in with an approach group";
            }
        }
        for (uint64_t id : antes) sairam += vistos.count(id) ? 0 : 1;
        antes = vistos;

        if (f % 7 == 0) {
            std::set<uint64_t> noTabuleiro;
            for (GameObject* o : t.world.findAllWithTag("Veiculo")) noTabuleiro.insert(Levantamento::chave(*o));
            ASSERT_EQ(vistos, noTabuleiro) << "frame " << f;
            std::vector<Collider*> areas;  // by junction, found by their centres
            for (const Cruzamento& c : l.quadro.cruzamentos)
                for (GameObject* o : t.world.findAllWithTag("AreaDeColisao"))
                    if (Collider* a = o->getComponent<Collider>();
                        a && comprimento(plano(a->worldCenter()) - c.centro) < 1e-4f)
                        areas.push_back(a);
            ASSERT_EQ(areas.size(), l.quadro.cruzamentos.size());
            for (const Veiculo& v : l.quadro.veiculos) {
                ASSERT_EQ(v.distancia2.size(), areas.size());
                ASSERT_EQ(v.vem.size(), areas.size());
                for (size_t k = 0; k < areas.size(); ++k) {
                    const float exata = areas[k]->distanceSquared(v.pos);
                    EXPECT_EQ(v.vem[k] != 0,
                              exata >= kDentro * kDentro && vemPara(v.pos, v.rumo, l.quadro.cruzamentos[k].centro))
                        << "junction " << k << ": whether vehicle " << v.id << " comes to it";
                    if (v.distancia2[k] == exata) continue;
                    const bool foraDeAlcance = !vemPara(v.pos, v.rumo, l.quadro.cruzamentos[k].centro);
                    EXPECT_TRUE(foraDeAlcance && exata >= kSaida * kSaida && v.distancia2[k] == kSaida * kSaida)
                        << "junction " << k << ": " << v.distancia2[k] << " for " << exata;
                }
            }
        }
        // The policy decides the same with the survey's answers as when it works them out.
        Quadro sem = l.quadro;
        for (Veiculo& v : sem.veiculos) v.vem.clear();
        for (int j = 0; j < static_cast<int>(l.quadro.cruzamentos.size()); ++j) {
            const Visao visao = decideCruzamento(l.quadro, j, t.world.time());
            const Visao esperada = decideCruzamento(sem, j, t.world.time());
            const auto mesmo = [](const auto& a, const auto& b) {
                return std::equal(a.begin(), a.end(), b.begin(), b.end());
            };
            ASSERT_TRUE(mesmo(visao.comprometido, esperada.comprometido) && mesmo(visao.demanda, esperada.demanda) &&
                        mesmo(visao.ameacaLivre, esperada.ameacaLivre) && mesmo(visao.urgente, esperada.urgente))
                << "frame " << f << ", junction " << j;
            ASSERT_EQ(l.quadro.cruzamentos[j].verde, sem.cruzamentos[j].verde) << "frame " << f << ", junction " << j;
            for (size_t i = 0; i < sem.veiculos.size(); ++i)
                ASSERT_TRUE(mesmo(l.quadro.veiculos[i].grupo, sem.veiculos[i].grupo)) << "frame " << f;
        }
    }
    EXPECT_GT(chegaram, 10);
    EXPECT_GT(sairam, 10);
}

// A vehicle that stands still keeps last frame's measures only while its junction's box stays as
// it was: moved, turned or resized, the box is measured again.
TEST(Levantamento, MeasuresAStandingVehicleAgainWhenItsJunctionsBoxChanges) {
    TestWorld t;
    GameObject* area = t.world.createObject("AreaDeColisaoA");
    area->setTag("AreaDeColisao");
    auto* caixa = area->addComponent<BoxCollider>();
    caixa->setSize(Vec3(9, 2, 9));
    area->transform().setPosition(Vec3(0, 1, 0));
    GameObject* carro = t.world.createObject("Carro");
    carro->setTag("Veiculo");
    carro->transform().setPosition(Vec3(8, 0, 1));
    carro->transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    t.frames(1);
    Levantamento l;
    const std::function<void()> mudancas[] = {
        [&] { area->transform().setPosition(Vec3(2, 1, 0)); },
        [&] { area->transform().setRotation(glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0))); },
        [&] { caixa->setSize(Vec3(12, 2, 12)); },
        [] {},
    };
    for (const auto& muda : mudancas) {
        muda();
        t.frames(1);
        l.atualiza(t.world);
        ASSERT_EQ(l.quadro.veiculos.size(), 1u);
        const Veiculo& v = l.quadro.veiculos[0];
        ASSERT_EQ(v.distancia2.size(), 1u);
        EXPECT_EQ(v.distancia2[0], caixa->distanceSquared(v.pos));
        EXPECT_EQ(v.vem[0] != 0, vemPara(v.pos, v.rumo, l.quadro.cruzamentos[0].centro));
    }
}

// A tap names its object by name and rank among the active objects of that name: a button's rank
// counts the active namesakes before it, whatever they are, and leaves out inactive ones.
TEST(Levantamento, NamesEachButtonAsATapFindsIt) {
    TestWorld t;
    auto botao = [&](const char* nome, bool ativo) {
        GameObject* o = t.world.createObject(nome);
        o->addComponent<BoxCollider>();
        GameObject* zona = t.world.createObject("Bloqueio", o);
        zona->addComponent<BoxCollider>()->setTrigger(true);
        o->setActive(ativo);
        return o;
    };
    botao("Botao", false);
    t.world.createObject("Botao");  // a namesake that is no button
    GameObject* primeiro = botao("Botao", true);
    GameObject* outro = botao("BotaoSul", true);
    t.world.createObject("Bloqueio")->addComponent<BoxCollider>();  // a zone without a button
    t.frames(1);

    Levantamento l;
    l.atualiza(t.world);
    ASSERT_EQ(l.botoes.size(), 2u);
    ASSERT_EQ(l.quadro.luzes.size(), 2u);
    EXPECT_EQ(l.botoes[0].objeto, primeiro);
    EXPECT_EQ(l.botoes[0].indice, 1);
    EXPECT_EQ(l.botoes[1].objeto, outro);
    EXPECT_EQ(l.botoes[1].indice, 0);
    for (const Levantamento::Botao& b : l.botoes) EXPECT_EQ(t.world.findNth(b.nome, b.indice), b.objeto) << b.nome;
}

// Once the board has been as busy as it is now, the survey and the policy take no more room: a
// frame of the bot goes to the heap only when more vehicles are out than ever before.
TEST(Levantamento, TakesNoRoomFromTheHeapOnceTheBoardHasBeenAsBusy) {
    if (!heapAllocationsSoFar()) GTEST_SKIP() << "this build keeps the sanitizer's allocator";
    TestWorld t(2);
    enterSurvival(t, 3);
    auto bot = iniciaAutoplay(t.world);
    Levantamento l;
    Visao visao;
    size_t maisVeiculos = 0;
    int quadrosMedidos = 0;
    for (int f = 0; f < 60 * 240 && !sc_GameCtrl::gameOver; ++f) {
        t.frames(1);
        const uint64_t antes = *heapAllocationsSoFar();
        l.atualiza(t.world);
        for (int j = 0; j < static_cast<int>(l.quadro.cruzamentos.size()); ++j)
            decideCruzamento(l.quadro, j, t.world.time(), visao);
        const uint64_t tomadas = *heapAllocationsSoFar() - antes;
        if (f < 60 || l.quadro.veiculos.size() > maisVeiculos) {
            maisVeiculos = std::max(maisVeiculos, l.quadro.veiculos.size());
            continue;
        }
        ++quadrosMedidos;
        ASSERT_EQ(tomadas, 0u) << "frame " << f << ", " << l.quadro.veiculos.size() << " vehicles";
    }
    EXPECT_GT(quadrosMedidos, 60 * 30);
}
