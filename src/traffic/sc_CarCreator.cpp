#include "traffic/sc_CarCreator.h"

#include <algorithm>

#include "core/sc_GameCtrl.h"
#include "traffic/sc_CarroCTRL.h"
#include "traffic/sc_EmegencyCarCreator.h"

void sc_CarCreator::Awake() {
    nomeCidade = world().sceneName();
    eCarCriator = getComponentInChildren<sc_EmegencyCarCreator>(true);
    if (numRuas < 0) numRuas = 0;
    const auto ruas = static_cast<size_t>(numRuas);
    numNaFaixa.assign(ruas, {0, 0});
    numSplinesPorRua.resize(ruas, 0);
    ruaSplines.assign(ruas, std::vector<Ref<Path>>(splines.size()));
    size_t s = 0;
    for (size_t r = 0; r < ruas; ++r) {
        for (int j = 0; j < numSplinesPorRua[r] && s + static_cast<size_t>(j) < splines.size(); ++j)
            ruaSplines[r][static_cast<size_t>(j)] = splines[s + static_cast<size_t>(j)];
        s += static_cast<size_t>(std::max(0, numSplinesPorRua[r]));
    }
    podeCriar.assign(ruas, true);
    delayNewtimeDelay = 10;
    minDelayRua.assign(ruas, 2.5f);
    maxDelayRua.assign(ruas, 5.0f);
    delayNewCar.assign(ruas, 1.0f);
    carros = world().loadAll("Carros");
}

void sc_CarCreator::Update() {
    RandomCarros();
    NewDelay();
}

void sc_CarCreator::RandomCarros() {
    const float dt = deltaTime();
    for (int r = 0; r < numRuas; ++r) {
        const auto i = static_cast<size_t>(r);
        delayNewCar[i] -= dt;
        if (podeCriar[i] && delayNewCar[i] <= 0) {
            CreateCar(r);
            delayNewCar[i] = world().random().range(minDelayRua[i], maxDelayRua[i]);
        }
    }
}

void sc_CarCreator::NewDelay() {
    delayNewtimeDelay -= deltaTime();
    if (delayNewtimeDelay > 0) return;
    for (size_t r = 0; r < static_cast<size_t>(numRuas); ++r) {
        minDelayRua[r] = std::max(1.0f, minDelayRua[r] - 0.3f);
        maxDelayRua[r] = std::max(1.5f, maxDelayRua[r] - 0.3f);
    }
    delayNewtimeDelay = 15;
}

void sc_CarCreator::CreateCar(int rua) {
    if (sc_GameCtrl::gameOver) return;
    if (rua < 0 || rua >= numRuas) return;
    const int a = SelectSpline(rua);
    if (a == kNenhumCaminho) return;
    const auto r = static_cast<size_t>(rua);
    // A street with fewer paths than its rule can pick gets no car from that pick.
    if (a < 0 || a >= numSplinesPorRua[r] || static_cast<size_t>(a) >= ruaSplines[r].size()) return;
    Path* caminho = ruaSplines[r][static_cast<size_t>(a)].get();
    if (!caminho || carros.empty()) return;

    if (sc_EmegencyCarCreator* e = eCarCriator.get())
        if (r < e->podeCriar.size()) e->podeCriar[r] = false;

    const Quat rot = transform().rotation();
    GameObject* holder = world().instantiate(carrosParent, Vec3(0.0f), rot);
    if (!holder) return;
    auto* ctrl = holder->getComponent<sc_CarroCTRL>();
    if (ctrl) {
        ctrl->numRuaCriado = rua;
        ctrl->numFaixa = faixaEscolhida;
        ctrl->emergencyCar = false;
        ctrl->spline = caminho;
    }
    holder->transform().setPosition(caminho->position(0.0f));

    Vec3 pos = holder->transform().position();
    pos.x += faixaEscolhida == 1 ? world().random().range(1.0f, 1.2f) : world().random().range(-1.2f, -1.0f);
    const int k = world().random().range(0, static_cast<int>(carros.size()));
    GameObject* corpo = world().instantiate(carros[static_cast<size_t>(k)], pos, rot);
    if (!corpo) return;
    corpo->transform().setParent(holder, true);
    if (auto* box = corpo->getComponent<BoxCollider>()) box->setEnabled(true);
}

int sc_CarCreator::SelectSpline(int rua) {
    const auto r = static_cast<size_t>(rua);
    faixaEscolhida = numNaFaixa[r][1] < numNaFaixa[r][0] ? 1 : 0;
    if (numNaFaixa[r][static_cast<size_t>(faixaEscolhida)] > 7) return kNenhumCaminho;
    const int d = world().random().range(0, 3);
    return caminhoDaCidade(nomeCidade, rua, faixaEscolhida, d);
}

int sc_CarCreator::caminhoDaCidade(const std::string& nomeCidade, int rua, int L, int d) {
    if (nomeCidade == "Cidade01" || nomeCidade == "Cidade03") {
        if (rua == 0) return (L == 0 && d == 0) ? 1 : 0;
        if (rua == 1) return (L == 1 && d == 0) ? 1 : 0;
        return d;
    }
    if (nomeCidade == "Cidade02") {
        if (rua == 0) return (L == 0 && d == 0) ? 1 : 0;
        if (rua == 1) return (L == 1 && d == 0) ? 1 : 0;
        if (rua == 2) return L == 1 ? (d == 0 ? 1 : 0) : (d == 0 ? 2 : 0);
        return d;
    }
    if (nomeCidade == "Cidade04") {
        if (rua == 0) return (L == 1 && d == 0) ? 1 : 0;
        if (rua == 1) return (L == 0 && d == 0) ? 1 : 0;
        return d;
    }
    return d;
}

void sc_CarCreator::contaNaFaixa(int rua, int faixa, int delta) {
    if (rua < 0 || static_cast<size_t>(rua) >= numNaFaixa.size() || faixa < 0 || faixa > 1) return;
    numNaFaixa[static_cast<size_t>(rua)][static_cast<size_t>(faixa)] += delta;
}

int sc_CarCreator::naFaixa(int rua, int faixa) const {
    if (rua < 0 || static_cast<size_t>(rua) >= numNaFaixa.size() || faixa < 0 || faixa > 1) return 0;
    return numNaFaixa[static_cast<size_t>(rua)][static_cast<size_t>(faixa)];
}
