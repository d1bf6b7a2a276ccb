// The main menu: one sign pole per page, shrinking and growing between pages.
#pragma once

#include <vector>

#include "core/GlobalVar.h"
#include "platform/Behaviour.h"

class sc_MenuCtrl : public Behaviour {
public:
    using menu = PaginaMenu::menu;
    using enum PaginaMenu::menu;

    std::vector<Ref<GameObject>> posteMenu;             // the poles, by pole index (set by the scene)
    static inline menu& menuAtual = PaginaMenu::atual;  // the current page; the signs write it
    menu lastMenu = Principal;                          // the page last laid out or animated to
    std::vector<Vec3> posteSize;                        // each pole's full local scale
    Vec3 size{0.0f};                                    // the animated scale, shared by shrink and grow
    int numPosteReduz = 0;
    int numPosteCresce = 0;
    bool reduzPoste = false;
    bool crescePoste = false;
    Ref<GameObject> placaSelectCid;  // "PlacaSelect", the city confirmation sign

    static constexpr float kPasso = 0.07f;  // scale change per frame on each axis

    // The pole that shows a page, or -1 for the pages that have none.
    static int posteDaPagina(menu m);
    // A sign on a page's pole answers taps only while that page is the current one (a pole
    // still shrinking away belongs to the page left); signs beside the poles always answer.
    static bool Tocavel(const Behaviour& placa);

    void Awake() override;
    void Update() override;

    void MudaMenu(bool priVez);
    void ReduzPoste();
    void CrescePoste();

private:
    GameObject* poste(int i) const;
};
