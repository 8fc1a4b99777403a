#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/GamesManeger.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextInput.h"

namespace sortie {

// The main menu: profile and diamonds, panel switching, the name entry and the
// privacy notice on the first run, toasts, the exit panel, the mission list and
// the loadout rows.
class MainMenuUI : public engine::Component {
    ENGINE_TYPE(MainMenuUI)
    static void reflect(engine::TypeBuilder<MainMenuUI>& t);

    enum class PanelName { mainScreen = 0, Setting = 1, Aboutus = 2, Loadout = 3, Store = 4, Mode = 5, Playername = 6, Exit = 7 };
    enum class Modestype { AssultsMission = 0, SniperMission = 1, Multiplayer = 2 };

    struct ActiveCanvases {
        static constexpr std::string_view kTypeName = "ActiveCanvases";
        static void reflect(engine::TypeBuilder<ActiveCanvases>& t);
        std::string panelname;
        engine::Ref<engine::GameObject> Panels;
        PanelName Pname = PanelName::mainScreen;
    };

    // Declared for the menu's own records; the picker works on the game manager's.
    struct GamesMission {
        static constexpr std::string_view kTypeName = "MenuGamesMission";
        static void reflect(engine::TypeBuilder<GamesMission>& t);
        std::string MissionName;
        int missionnum = 0;
        Modestype modes = Modestype::AssultsMission;
        int Xp = 0;
        int Coins = 0;
        bool isLock = false;
        std::string Objective;
    };

    engine::Ref<engine::Label> Name;
    engine::Ref<engine::Label> Level;
    engine::Ref<engine::Label> RequiredScore;
    engine::Ref<engine::Label> NumofScore;
    engine::Ref<engine::Slider> Scoreslider;
    engine::Ref<engine::TextInput> playername;
    engine::TemplateRef MissionButtons;
    engine::Ref<engine::GameObject> AssultMissionButtonsLocation;
    engine::Ref<engine::GameObject> AssaultmissionScrollview;
    engine::Ref<engine::GameObject> SniperMissionButtonsLocation;
    engine::Ref<engine::GameObject> SnipermissionScrollview;
    engine::Ref<engine::Label> MsgTExt;
    engine::Ref<engine::GameObject> MsgPanel;
    engine::Ref<engine::GameObject> EnterPlayerNAme;
    std::vector<engine::Ref<engine::Label>> Daimonds;
    std::vector<engine::Ref<engine::GameObject>> modesPanel;
    std::vector<engine::Ref<engine::GameObject>> modesBtnBorder;
    engine::Ref<engine::GameObject> Exitpanel;
    engine::Ref<engine::GameObject> PrivacyPolicy;
    engine::Ref<engine::Label> assualtObjective;
    engine::Ref<engine::Label> assualtCoinsText;
    engine::Ref<engine::Label> assualtXPText;
    engine::Ref<engine::Label> SniperObjective;
    engine::Ref<engine::Label> SniperCoinsText;
    engine::Ref<engine::Label> SniperXPText;
    bool isAssaulttrue = false;
    bool isSnipertrue = false;
    engine::TemplateRef WeaponBtn;
    engine::Ref<engine::GameObject> WeaponbtnLocation;
    std::vector<engine::Ref<engine::GameObject>> Spawnbtn;
    std::vector<engine::Ref<engine::GameObject>> WeaponSpawnbtn;
    std::vector<ActiveCanvases> activeCanvases;

    static engine::Ref<MainMenuUI> Instence;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    void ProfileData();
    void AssignedCurrency();
    void ChangePanel(int id);
    void EnterName();
    void ShowMsg(const std::string& Msg);
    engine::Routine HideMsg();
    void ClosePrivacy();
    void Exit();
    void CloseExit();
    void Quit();
    void RateUS();
    void Gameads(const std::string& index);

    // Mode and mission picker.
    void ModesSelect(int index);
    void MissionBtn();
    void DestroySpawnBtn();
    void AssultsMissionSelect(int index);

    // Loadout and store entry points.
    void LoadoutWeaponBtn();
    void DestoryweaponBtn();
    void BuyAssaultWeapons(int index);
    void SubStoreWeapons(int index);
    void StoreRewards();

    GamesManeger* levelsManagerObject() const { return levelsManager.get(); }
    bool changing() const { return isChange; }

    static constexpr float kToastSeconds = 1.0f;

private:
    bool isChange = false;
    engine::Ref<GamesManeger> levelsManager;
    int shownDiamonds_ = -1;
    std::string diamondText_;
};

}  // namespace sortie

template <>
struct engine::EnumNames<sortie::MainMenuUI::PanelName> {
    static constexpr std::array<std::string_view, 8> names{"mainScreen", "Setting", "Aboutus", "Loadout",
                                                           "Store", "Mode", "Playername", "Exit"};
};
template <>
struct engine::EnumNames<sortie::MainMenuUI::Modestype> {
    static constexpr std::array<std::string_view, 3> names{"AssultsMission", "SniperMission", "Multiplayer"};
};
