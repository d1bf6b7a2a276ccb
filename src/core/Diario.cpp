/*
 * Runs the daily game: it derives a city and a seed from the date and keeps each day's best score
 * and the overall record. Dates travel as ints in the form YYYYMMDD, so 20240229 is 29 February
 * 2024. Comeca fixes the day of the game, and Registra and RecordeDoDia work on that day, even if
 * midnight passes during play.
 */
#include "core/Diario.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/GlobalVar.h"
#include "platform/Prefs.h"

namespace {

// Expects a real date, as LeData and Hoje give; the fields are not checked here.
std::chrono::sys_days diaDe(int data) {
    using namespace std::chrono;
    return sys_days{year{data / 10000} / month{static_cast<unsigned>(data / 100 % 100)} /
                    day{static_cast<unsigned>(data % 100)}};
}

constexpr const char* kChaveRecorde = "DailyRecord";
constexpr const char* kPrefixoDia = "DailyScore";

// "DailyScoreYYYYMMDD" of a real day.
bool diaDaChave(const std::string& chave, int& data) {
    const std::string prefixo = kPrefixoDia;
    if (chave.size() != prefixo.size() + 8 || chave.rfind(prefixo, 0) != 0) return false;
    const std::string d = chave.substr(prefixo.size());
    return Diario::LeData(d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2), data);
}

}  // namespace

// Takes exactly "YYYY-MM-DD" and writes `data` only on success, so callers keep their value when
// it fails.
bool Diario::LeData(const std::string& texto, int& data) {
    if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') return false;
    int campos[3] = {0, 0, 0};
    const int inicio[3] = {0, 5, 8}, tamanho[3] = {4, 2, 2};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < tamanho[c]; ++i) {
            const char ch = texto[static_cast<size_t>(inicio[c] + i)];
            if (ch < '0' || ch > '9') return false;
            campos[c] = campos[c] * 10 + (ch - '0');
        }
    using namespace std::chrono;
    const year_month_day ymd{year{campos[0]}, month{static_cast<unsigned>(campos[1])},
                             day{static_cast<unsigned>(campos[2])}};
    // ok() knows month lengths and leap years: 2023-02-29 is refused, 2024-02-29 passes.
    if (campos[0] < 2000 || !ymd.ok()) return false;
    data = campos[0] * 10000 + campos[1] * 100 + campos[2];
    return true;
}

std::string Diario::TextoData(int data) {
    char s[16];
    std::snprintf(s, sizeof s, "%04d-%02d-%02d", data / 10000, data / 100 % 100, data % 100);
    return s;
}

// A valid date set for the run wins; an invalid one falls back to the clock. The clock's day is
// counted in UTC, so it changes at midnight UTC and not at local midnight.
int Diario::Hoje() {
    int data = 0;
    if (!dataDaExecucao.empty() && LeData(dataDaExecucao, data)) return data;
    using namespace std::chrono;
    const year_month_day hoje{floor<days>(system_clock::now())};
    return static_cast<int>(hoje.year()) * 10000 + static_cast<int>(static_cast<unsigned>(hoje.month())) * 100 +
           static_cast<int>(static_cast<unsigned>(hoje.day()));
}

// Positive when a is the later day: 20240301 and 20240228 give 2, as the count goes through real
// calendar days.
int Diario::DiasEntre(int a, int b) { return static_cast<int>((diaDe(a) - diaDe(b)).count()); }

uint64_t Diario::Hash(int data) {
    // FNV-1a, 64 bits, over "YYYY-MM-DD", then mixed so that neighbouring days spread apart.
    uint64_t h = 14695981039346656037ull;
    for (const char c : TextoData(data)) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// The remainder is 0 to 5, so the city is 1 to 6, and the same date gives the same city on every
// machine.
int Diario::Cidade(int data) { return 1 + static_cast<int>(Hash(data) % 6); }

// Drops the low 8 bits and keeps the next 31, so the seed fits a positive 32-bit int.
uint64_t Diario::Semente(int data) { return (Hash(data) >> 8) & 0x7fffffffull; }

void Diario::Comeca() {
    dataDoJogo = Hoje();
    ativo = true;
    GlobalVar::gameMode = 1;
    GlobalVar::numCidadeAtual = Cidade(dataDoJogo);
}

int Diario::RecordeDoDia() {
    // find, unlike [], adds no entry, so asking for the score of an unplayed day does not create
    // one.
    const auto it = pontos.find(dataDoJogo);
    return it == pontos.end() ? 0 : it->second;
}

void Diario::Registra(int score) {
    // Zero means that no daily game was started, so there is no day to book the score under.
    if (dataDoJogo == 0) return;
    int& melhor = pontos[dataDoJogo];
    if (score > melhor) melhor = score;
    // The record is kept apart from the days, so it outlives the removal of the day that set it.
    if (score > recorde) recorde = score;
    // The last 30 days, counted back from the game's day; a later day (a clock set back) stays.
    for (auto it = pontos.begin(); it != pontos.end();)
        it = DiasEntre(dataDoJogo, it->first) >= kDias ? pontos.erase(it) : std::next(it);
}

void Diario::Le(const PreferenceStore& prefs) {
    pontos.clear();
    for (const auto& [chave, valor] : prefs.values()) {
        int data = 0;
        // A key that is not a day (hand-edited) is left in the file and not read.
        if (diaDaChave(chave, data) && valor >= 0) pontos[data] = valor;
    }
    recorde = std::max(0, prefs.getInt(kChaveRecorde, 0));
}

void Diario::Grava(PreferenceStore& prefs) {
    // Keys are gathered first and removed afterwards, because removing them inside the loop could
    // upset the walk over the store's values.
    std::vector<std::string> largados;
    for (const auto& [chave, valor] : prefs.values()) {
        int data = 0;
        if (diaDaChave(chave, data) && !pontos.count(data)) largados.push_back(chave);
    }
    for (const std::string& c : largados) prefs.removeKey(c);
    for (const auto& [data, score] : pontos) prefs.setInt(chaveDia(data), score);
    // A zero is written only over an existing record, so that erased progress does not come back
    // at the next read.
    if (recorde > 0 || prefs.hasKey(kChaveRecorde)) prefs.setInt(kChaveRecorde, recorde);
}

void Diario::ResetClassState() {
    ativo = false;
    dataDoJogo = 0;
    pontos.clear();
    recorde = 0;
}
