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
    // Positions in `activeCanvases` the menu gives a meaning; other positions are plain panels.
    enum class Panel { MainScreen = 0, Settings = 1, Mode = 4, Loadout = 5, Store = 6 };

    struct ActiveCanvases {
        static constexpr std::string_view kTypeName = "ActiveCanvases";
        static void reflect(engine::TypeBuilder<ActiveCanvases>& t);
        std::string panelname;
        engine::Ref<engine::GameObject> Panels;
        PanelName Pname = PanelName::mainScreen;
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
    // Our own: the "+50" that rises beside the balance when diamonds come in.
    engine::Ref<engine::Label> GainPop;

    static engine::Ref<MainMenuUI> Instence;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    void ProfileData();
    void AssignedCurrency();
    void ChangePanel(int id);
    void openPanel(Panel panel) { ChangePanel(int(panel)); }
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
    // The sniper ladder: its list, a choice in it, and the start with the sniper rifle.
    void SniperMissionBtn();
    void SniperMissionSelect(int index);
    void SniperStart();
    // The team match against bots: its panel, and the start into the match scene.
    void MatchBtn();
    void MatchStart();

    // Loadout and store entry points.
    void LoadoutWeaponBtn();
    void DestoryweaponBtn();
    void BuyAssaultWeapons(int index);
    void SubStoreWeapons(int index);
    void StoreRewards();

    GamesManeger* levelsManagerObject() const { return levelsManager.get(); }
    bool changing() const { return isChange; }

    static constexpr float kToastSeconds = 1.0f;
    static constexpr int kBotMatchScene = 3;  // build index of the bot match
    // A panel fades and slides in this fast (game time, so a driven step covers it).
    static constexpr float kPanelFadeSeconds = 0.12f;
    static constexpr float kPanelSlide = 18.0f;
    // A balance that grows counts up to its new value; the gain rises and fades beside it.
    static constexpr float kTickSeconds = 0.6f;
    static constexpr float kGainSeconds = 0.9f;

    // Shows "+amount" rising from just under `near` (a label on screen).
    void ShowGain(int amount, const engine::Ref<engine::Label>& near);
    // What the balance labels read right now (mid-count while a gain ticks up).
    int shownBalance() const { return displayed_; }

private:
    // A ladder's mission list on its mode panel: where its rows go, its scroll view, the
    // chosen mission's objective and rewards, and its name in warnings.
    struct MissionList {
        engine::Ref<engine::GameObject> rows, scrollview;
        engine::Ref<engine::Label> objective, xp, coins;
        const char* what = "";
    };
    void chooseMode(GamesManeger::Modestype mode);
    MissionList missionList(GamesManeger::Modestype mode) const;
    void buildMissionList(GamesManeger::Modestype mode);
    void selectMission(GamesManeger::Modestype mode, int index);
    void revealMission(const MissionList& list, int index, size_t count);

    void writeBalance(int value);
    engine::Ref<engine::Label> visibleBalance() const;
    engine::Routine fadeIn(engine::Ref<engine::GameObject> panel);
    engine::Routine countUp(int from, int to);
    engine::Routine riseAndFade();
    void seedFirstRun();

    bool isChange = false;
    engine::Ref<GamesManeger> levelsManager;
    int shownDiamonds_ = -1;
    int displayed_ = -1;
    std::string diamondText_;
    engine::RoutineHandle fade_, count_, gain_;
};

}  // namespace sortie

template <>
struct engine::EnumNames<sortie::MainMenuUI::PanelName> {
    static constexpr std::array<std::string_view, 8> names{"mainScreen", "Setting", "Aboutus", "Loadout",
                                                           "Store", "Mode", "Playername", "Exit"};
};
