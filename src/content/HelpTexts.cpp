/*
 * Keeps the help screen's Portuguese and English texts as constant strings and hands them out by
 * index. The rules common to the modes are written once per language and appended to each mode's
 * own paragraphs, so a change to a shared rule reaches both help texts of that language. The
 * strings are built during static initialisation, in the order they stand here, and callers get
 * references that stay valid until static objects are destroyed at exit. Code run by another
 * source file's static initialisation must not ask for a text, since the strings may not exist
 * yet.
 */
#include "content/HelpTexts.h"

#include <array>

namespace helptexts {

namespace {

// One paragraph a line: the screen wraps each paragraph to the width of its box, so the texts
// read the same on every window size.

// What every game shares, after a first paragraph about the mode.
const std::string kComoJogarPt =
    "Toque no botão de um semáforo para fechá-lo: ele fica amarelo por meio segundo e depois vermelho, e os "
    "carros param antes do cruzamento. Toque de novo para abri-lo (verde) e eles voltam a andar.\n"
    "Dois veículos de ruas diferentes que se encontram num cruzamento batem, e a batida termina o jogo. Cada "
    "carro que chega ao fim da sua rua vale 1 ponto; um veículo de emergência vale 2.\n"
    "Ambulâncias, bombeiros e polícia trazem uma barra de tempo quando a contagem está ligada: se a barra acabar "
    "antes de o veículo passar pelo seu trecho, o jogo termina. Abra caminho para eles!\n"
    "Com a contagem ligada, a fila parada num sinal fechado também perde a paciência: depois de 20 segundos "
    "uma barra cresce sobre o botão, aos 30 o motorista buzina, e um minuto de espera termina o jogo. Deixe cada fila "
    "passar a tempo; basta um carro passar para a espera recomeçar.\n"
    "Um carro não entra num cruzamento sem espaço para ele do outro lado: ele espera antes, e o cruzamento "
    "mostra as faixas amarelas em xadrez enquanto alguém espera por ele.\n"
    "Se os carros travarem o trânsito esperando uns pelos outros, sem que nenhum possa andar, o jogo também "
    "termina.\n"
    "Em algumas cidades há uma linha de trem: quando o sino toca e as luzes piscam, um trem está vindo. Toque "
    "no botão da cancela para baixá-la e os carros esperam; toque de novo para levantá-la depois que o trem "
    "passar. Um carro atingido pelo trem também bate.\n"
    "Esc pausa o jogo.";

// Matches the Portuguese text paragraph for paragraph, eight in the same order, so a rule changed
// in one has to be changed in the other. Neighbouring literals are joined with nothing between
// them, which is why a piece that breaks off in mid-sentence ends with a space. The times and
// scores are plain wording tied to no constant: when the game's values change, they must be edited
// by hand.
const std::string kComoJogarEn =
    "Tap a traffic light's button to close it: it turns amber for half a second, then red, and cars stop "
    "before the junction. Tap it again to open it (green) and they move off.\n"
    "Two vehicles from different streets that meet in a junction crash, and a crash ends the game. Every car "
    "that reaches the end of its street scores 1 point; an emergency vehicle scores 2.\n"
    "Ambulances, fire engines and police cars carry a countdown bar while the countdown is on: if the bar runs "
    "out before the vehicle has passed its stretch of street, the game is lost. Clear the way for them!\n"
    "With the countdown on, a queue held at a closed light or barrier loses patience too: after 20 seconds a "
    "bar grows over the button, at 30 the driver honks, and a minute of waiting ends the game. Let every queue go "
    "in time; one car getting through starts the wait afresh.\n"
    "A car does not drive into a junction with no room for it on the far side: it waits in front, and the "
    "junction shows its yellow criss-cross box while anyone waits for it.\n"
    "If cars lock the traffic by waiting for each other, so that none of them can move, the game ends as "
    "well.\n"
    "Some cities have a railway: when the bell rings and the lamps flash, a train is coming. Tap the barrier's "
    "button to lower it and cars wait; tap it again to raise it once the train has passed. A car hit by the "
    "train crashes too.\n"
    "Escape pauses the game.";

// The index is language + 2 * page, with 0 for Portuguese and for Challenge, so English on another
// page is 1 + 2 = 3. The shared strings must stay defined above this array, because + copies their
// text while the array is being built. Adjacent literals are joined first, so each + appends a
// shared string to one long literal. The closing "\n\n" leaves an empty line between the mode's
// paragraphs and the shared rules.
const std::array<std::string, 4> kAjuda = {
    "DESAFIO: 24 níveis em seis cidades. Cada nível tem um objetivo, um número de carros ou de veículos de "
    "emergência que precisam chegar ao fim das suas ruas. Cumpra o objetivo para vencer e abrir o próximo "
    "nível; os níveis já vencidos podem ser jogados de novo. No Desafio a contagem de emergência está sempre "
    "ligada. O recorde do Desafio é a melhor pontuação de um nível.\n"
    "SOBREVIVA: uma cidade à sua escolha, sem objetivo, até a primeira batida.\n\n" +
        kComoJogarPt,
    "CHALLENGE: 24 levels over six cities. Each level has one goal, a number of cars or of emergency vehicles "
    "that must reach the end of their streets. Reach it to win and open the next level; levels already won can "
    "be played again. In Challenge the emergency countdown is always on. The Challenge record is your best "
    "score in a single level.\n"
    "SURVIVAL: a city of your choice, no goal, until the first crash.\n\n" +
        kComoJogarEn,
    "SOBREVIVA: escolha uma cidade na placa Cidades e jogue sem objetivo até a primeira batida. Cada cidade "
    "guarda o seu recorde. O botão de contagem, na página Sobreviva, liga e desliga a contagem dos veículos de "
    "emergência; com ela desligada não há barras de tempo nem bônus. A placa Diária joga a cidade do dia, a "
    "mesma para todos nesse dia, com os seus próprios recordes; a placa Ver o recorde, na página Cidades, "
    "mostra de novo o jogo do recorde.\n"
    "DESAFIO: 24 níveis com objetivos, que se abrem um depois do outro.\n\n" +
        kComoJogarPt,
    "SURVIVAL: choose a city on the Cities sign and play with no goal until the first crash. Every city keeps "
    "its own record. The countdown switch on the Survival page turns the emergency countdown on and off; with "
    "it off there are no countdown bars and no bonus. The Daily sign plays the day's city, the same for everyone "
    "that day, with its own scores; Watch record on the Cities page shows the city's record game again.\n"
    "CHALLENGE: 24 levels with goals, which open one after another.\n\n" +
        kComoJogarEn,
};

// These amounts are wording too and must agree in both languages. As described, sixteen vehicles
// starting from zero make 96, and the seventeenth brings the bonus to 99, not 102.
const std::array<std::string, 2> kBonus = {
    "BÔNUS DE TEMPO: cada veículo de emergência que passa antes de a barra acabar soma 6 ao bônus (no máximo "
    "99). Toque no botão de bônus de um veículo de emergência para passar até 20 unidades do bônus para a "
    "barra dele.",
    "TIME BONUS: every emergency vehicle that gets through before its bar runs out adds 6 to the bonus (99 at "
    "most). Tap an emergency vehicle's bonus button to move up to 20 units of the bonus into its bar.",
};

}  // namespace

// at() checks the index: 4 or more throws std::out_of_range, and so does a negative one, which the
// cast turns into a huge size_t.
const std::string& ajuda(int i) { return kAjuda.at(static_cast<size_t>(i)); }
// Takes the language alone, so an index meant for ajuda() must be reduced first: 3 % 2 = 1 gives
// English, while 3 itself throws.
const std::string& bonus(int i) { return kBonus.at(static_cast<size_t>(i)); }

}  // namespace helptexts
