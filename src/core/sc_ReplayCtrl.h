// Replays of city games. Records the game being played (how it began and every input that took
// effect, by frame); shows the last seconds of a lost game again, slowly, from closer by; plays a
// stored replay; and keeps the replay of each city's record and of each won level beside the save.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/GameState.h"
#include "core/Replay.h"
#include "platform/Behaviour.h"

class World;
class PreferenceStore;
class sc_GameCtrl;

class sc_ReplayCtrl {
public:
    sc_ReplayCtrl() = delete;

    static constexpr double kSegundosMostrados = 8.0;  // the crash replay shows this much before the end
    static constexpr double kVelocidadeMostra = 0.5;   // ... at this speed
    static constexpr double kSegundosAposFim = 2.0;    // ... and this much after it

    enum class Fase { Nenhuma, Avanco, Mostra, Retorno, Assiste };

    // Frames being played again: no saves, no record files, the player bot stands by.
    static inline bool assistindo = false;

    // Puts the recording hooks on the world (once, when the game content is registered).
    static void Instala(World& w);

    // ---- recording ----
    static const Replay& gravacao() { return gravacao_; }
    // The game on the board was recorded from its first frame.
    static bool gravando() { return gravando_; }
    // The game has its final score (sc_GameCtrl): the record is closed and, for a new city record
    // or a won level, written to the replays folder.
    static void FimDeJogo(World& w, const sc_GameCtrl& ctrl);
    // Class state changed before the recorded game's first frame (the player bot taking over):
    // the recording starts from the state as it is now.
    static void EstadoAntesDoPrimeiroQuadro(World& w);
    // The window lost focus and that paused the game: a replay pauses before the same frame.
    static void PausaGravada(World& w);

    // ---- the crash replay ----
    // The game on the board is lost and recorded, and no replay is playing.
    static bool podeMostrarFim();
    // The Replay button: the last seconds again, then back to where the player pressed it.
    static void PressReplay(World& w);

    // ---- a stored replay ----
    // Makes `r` the game to play (class state as a direct start would set it); returns its scene,
    // which the caller loads. When it has been played, `volta` opens (empty: the run quits).
    static std::string Assiste(World& w, const Replay& r, const std::string& volta);
    static const std::optional<Replay>& assistido() { return assistido_; }
    // Why a stored replay cannot be played.
    enum class Recusa { Nenhuma, Ilegivel, OutraVersao, Danificado, SemCena };
    // Reads the file and, when it is a replay of this version, plays it (the scene loads at the
    // end of the frame). A file it cannot play gets one line on stderr and nothing changes.
    static Recusa AssisteArquivo(World& w, const std::string& path, const std::string& volta);

    // ---- the runner drives the frames through these ----
    static void AntesDoPasso(World& w);
    static void DepoisDoPasso(World& w);
    // Game seconds per real second: 1, less while a moment is shown slowly, 0 to run unseen.
    static double Velocidade();
    static Fase fase() { return fase_; }

    // ---- files ----
    // "<folder of the save file>/replays"; empty when the save is kept in memory only.
    static std::string pastaReplays(const PreferenceStore& prefs);
    static std::string arquivoCidade(const PreferenceStore& prefs, int city);
    static std::string arquivoNivel(const PreferenceStore& prefs, int level);
    static std::optional<Replay> LeArquivo(const std::string& path, std::string& error);
    static bool GravaArquivo(const std::string& path, const Replay& r, std::string& error);

    // Back to a fresh run (tests).
    static void ResetClassState();

private:
    static void cenaCarregando(World& w, const std::string& cena);
    static void entrada(World& w, const InputEvent& e);
    static void preparaMostra(World& w);
    static void terminaMostra(World& w);
    static void marcaEnvolvidos(World& w);
    static void poeLegenda(World& w, const std::string& texto);
    static uint64_t quadroRelativo(const World& w) { return w.frameCount() - tocada().clock.frame; }
    static const Replay& tocada() { return fase_ == Fase::Assiste ? *assistido_ : gravacao_; }

    static inline Replay gravacao_;
    static inline bool gravando_ = false;
    static inline EstadoDeClasse inicio_{};  // class state when the recorded game began
    static inline uint64_t sequenciaInicio_ = 0;
    // The end of the recorded game: its frame, where it happened and who was in it.
    static inline uint64_t quadroFim_ = 0;
    static inline Vec3 localFim_{0.0f};
    static inline std::vector<int> envolvidos_;  // their numbers among the vehicles made (numeroCriado)
    static inline bool perdido_ = false;

    static inline Fase fase_ = Fase::Nenhuma;
    static inline bool restaurar_ = false;      // the next scene build starts the played game
    static inline uint64_t quadroRetorno_ = 0;  // the crash replay ends on this frame
    static inline uint64_t quadroFimMostra_ = 0;
    static inline EstadoDeClasse estadoRetorno_{};  // the class state when Replay was pressed
    static inline bool pular_ = false;
    static inline size_t cursor_ = 0;
    static inline uint64_t sequenciasProprias_ = 0;  // sequence numbers the replay's own overlay took
    static inline std::optional<Replay> assistido_;
    static inline std::string volta_;
    static inline EstadoDeClasse estadoAntesDeAssistir_{};
    static inline Ref<GameObject> camera_;
    static inline Vec3 cameraPos_{0.0f};
    static inline Quat cameraRot_{1, 0, 0, 0};
    static inline Ref<GameObject> legenda_;
    struct Marca {
        Ref<GameObject> objeto;
        std::vector<std::vector<Color>> emissoes;  // per renderer, per material
    };
    static inline std::vector<Marca> marcas_;
    static inline int marcados_ = 0;  // vehicles that glowed in the last crash replay
};
