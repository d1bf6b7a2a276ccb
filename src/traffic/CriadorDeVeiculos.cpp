/*
 * Runs the spawning loop: each frame the streets' countdowns fall, a street that is due and free
 * gets a creation attempt, and the delay bounds narrow on a slower clock of their own. The derived
 * spawner supplies the path choice, the pace, the emergency mark and the block on the other
 * spawner. montaRuas has to run before the first Update, because the loops index podeCriar and
 * ruaSplines by street; the three delay vectors need numRuas entries as well.
 */
#include "traffic/CriadorDeVeiculos.h"

#include <algorithm>

#include "core/sc_GameCtrl.h"
#include "platform/Path.h"
#include "platform/Physics.h"
#include "platform/World.h"
#include "traffic/sc_CarroCTRL.h"

void CriadorDeVeiculos::montaRuas() {
    if (numRuas < 0) numRuas = 0;
    const auto ruas = static_cast<size_t>(numRuas);
    numSplinesPorRua.resize(ruas, 0);
    ruaSplines.assign(ruas, std::vector<Ref<Path>>(splines.size()));
    size_t s = 0;
    // s is where a street's paths start in the flat list: with counts 2 and 3, street 0 takes
    // splines 0 and 1, and street 1 takes 2 to 4. Slots past a street's count stay empty.
    for (size_t r = 0; r < ruas; ++r) {
        for (int j = 0; j < numSplinesPorRua[r] && s + static_cast<size_t>(j) < splines.size(); ++j)
            ruaSplines[r][static_cast<size_t>(j)] = splines[s + static_cast<size_t>(j)];
        s += static_cast<size_t>(std::max(0, numSplinesPorRua[r]));
    }
    podeCriar.assign(ruas, true);
}

void CriadorDeVeiculos::Update() {
    RandomCarros();
    NewDelay();
}

void CriadorDeVeiculos::RandomCarros() {
    const float dt = deltaTime();
    for (int r = 0; r < numRuas; ++r) {
        const auto i = static_cast<size_t>(r);
        // A blocked street's countdown keeps falling below zero, so creation is tried in the first
        // frame its entry is free.
        delayNewCar[i] -= dt;
        if (podeCriar[i] && delayNewCar[i] <= 0) {
            CreateCar(r);
            // Drawn anew even when CreateCar made nothing, so a failed attempt waits out another
            // delay.
            delayNewCar[i] = world().random().range(minDelayRua[i], maxDelayRua[i]);
        }
    }
}

void CriadorDeVeiculos::NewDelay() {
    delayNewtimeDelay -= deltaTime();
    if (delayNewtimeDelay > 0) return;
    for (size_t r = 0; r < static_cast<size_t>(numRuas); ++r) {
        const Ritmo ri = ritmo(static_cast<int>(r));
        // Bounds of 2 and 4 seconds become 1.7 and 3.7, and so on until each rests on its own
        // floor.
        minDelayRua[r] = std::max(ri.pisoMinimo, minDelayRua[r] - 0.3f);
        maxDelayRua[r] = std::max(ri.pisoMaximo, maxDelayRua[r] - 0.3f);
    }
    delayNewtimeDelay = ritmo(0).periodo;
}

void CriadorDeVeiculos::CreateCar(int rua) {
    if (sc_GameCtrl::gameOver) return;
    if (rua < 0 || rua >= numRuas) return;
    const int a = SelectSpline(rua);
    if (a == kNenhumCaminho) return;
    const auto r = static_cast<size_t>(rua);
    // A street with fewer paths than its rule can pick gets no vehicle from that pick.
    if (a < 0 || a >= numSplinesPorRua[r] || static_cast<size_t>(a) >= ruaSplines[r].size()) return;
    Path* caminho = ruaSplines[r][static_cast<size_t>(a)].get();
    if (!caminho || carros.empty()) return;

    // Comes after the path and body checks, so a pick without a path does not hold up the other
    // spawner.
    bloqueiaOutro(r);

    const Quat rot = transform().rotation();
    GameObject* holder = criaSuporte(world(), carrosParent, rua, faixaEscolhida, criaEmergencia(), caminho, rot);
    if (!holder) return;

    Vec3 pos = holder->transform().position();
    // Lane 1 puts the body 1 to 1.2 units towards +x of the path's start, any other lane as far
    // towards -x; the holder itself stays on the path.
    pos.x += faixaEscolhida == 1 ? world().random().range(1.0f, 1.2f) : world().random().range(-1.2f, -1.0f);
    const int k = world().random().range(0, static_cast<int>(carros.size()));
    GameObject* corpo = poeCorpo(world(), holder, carros[static_cast<size_t>(k)], pos, rot);
    if (!corpo) return;
    veiculoCriado(rua, a, corpo);
}

GameObject* CriadorDeVeiculos::criaSuporte(World& w, const Template& suporte, int rua, int faixa, bool emergencia,
                                           Path* caminho, const Quat& rot) {
    GameObject* holder = w.instantiate(suporte, Vec3(0.0f), rot);
    if (!holder) return nullptr;
    if (auto* ctrl = holder->getComponent<sc_CarroCTRL>()) {
        ctrl->numRuaCriado = rua;
        ctrl->numFaixa = faixa;
        ctrl->emergencyCar = emergencia;
        ctrl->spline = caminho;
    }
    holder->transform().setPosition(caminho->position(0.0f));
    return holder;
}

GameObject* CriadorDeVeiculos::poeCorpo(World& w, GameObject* suporte, const Template& corpo, const Vec3& pos,
                                        const Quat& rot) {
    GameObject* c = w.instantiate(corpo, pos, rot);
    if (!c) return nullptr;
    c->transform().setParent(suporte, true);
    if (auto* box = c->getComponent<BoxCollider>()) box->setEnabled(true);
    return c;
}
