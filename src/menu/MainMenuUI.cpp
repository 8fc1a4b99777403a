/*
 * Runs the main menu: profile and diamond labels, panel switching, the mission and weapon lists,
 * and the step into play. On the first frame it loads or seeds the stored profile; after that,
 * button methods registered in `reflect` drive it. Choosing a mode goes from ChangePanel through
 * ModesSelect to `chooseMode`, then for a ladder to `buildMissionList` and `selectMission`. The
 * flags isAssaulttrue and isSnipertrue carry the mode between these steps, and both false means
 * the match. Rows in Spawnbtn and WeaponSpawnbtn sit at the same index as their table entries,
 * which the selecting and buying code relies on.
 */
#include "menu/MainMenuUI.h"

#include <string>

#include "ads/AdsManager.h"
#include "core/GlobalValue.h"
#include "core/Ladder.h"
#include "menu/MenuWidgets.h"
#include "menu/MissionBtnPrefeb.h"
#include "menu/SoundManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UrlOpener.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Scrollbar.h"
#include "store/LoadOut.h"
#include "store/Purchase.h"
#include "store/StoreScript.h"
#include "store/weaponbtnlistprefebScript.h"

namespace sortie {

using namespace widgets;
using Audio = SoundManager::Audio;

engine::Ref<MainMenuUI> MainMenuUI::Instence;

void MainMenuUI::ActiveCanvases::reflect(engine::TypeBuilder<ActiveCanvases>& t) {
    t.ENGINE_FIELD(ActiveCanvases, panelname)
        .ENGINE_FIELD(ActiveCanvases, Panels)
        .ENGINE_FIELD(ActiveCanvases, Pname);
}

// The strings are the names the engine knows these members by, so renaming one breaks whatever
// refers to it by name. `isChange` is published through `changing`, and the balance through
// `shownBalance`, instead of as plain fields.
void MainMenuUI::reflect(engine::TypeBuilder<MainMenuUI>& t) {
    t.ENGINE_FIELD(MainMenuUI, Name)
        .ENGINE_FIELD(MainMenuUI, Level)
        .ENGINE_FIELD(MainMenuUI, RequiredScore)
        .ENGINE_FIELD(MainMenuUI, NumofScore)
        .ENGINE_FIELD(MainMenuUI, Scoreslider)
        .ENGINE_FIELD(MainMenuUI, playername)
        .ENGINE_FIELD(MainMenuUI, MissionButtons)
        .ENGINE_FIELD(MainMenuUI, AssultMissionButtonsLocation)
        .ENGINE_FIELD(MainMenuUI, AssaultmissionScrollview)
        .ENGINE_FIELD(MainMenuUI, SniperMissionButtonsLocation)
        .ENGINE_FIELD(MainMenuUI, SnipermissionScrollview)
        .ENGINE_FIELD(MainMenuUI, MsgTExt)
        .ENGINE_FIELD(MainMenuUI, MsgPanel)
        .ENGINE_FIELD(MainMenuUI, EnterPlayerNAme)
        .ENGINE_FIELD(MainMenuUI, Daimonds)
        .ENGINE_FIELD(MainMenuUI, modesPanel)
        .ENGINE_FIELD(MainMenuUI, modesBtnBorder)
        .ENGINE_FIELD(MainMenuUI, Exitpanel)
        .ENGINE_FIELD(MainMenuUI, PrivacyPolicy)
        .ENGINE_FIELD(MainMenuUI, assualtObjective)
        .ENGINE_FIELD(MainMenuUI, assualtCoinsText)
        .ENGINE_FIELD(MainMenuUI, assualtXPText)
        .ENGINE_FIELD(MainMenuUI, SniperObjective)
        .ENGINE_FIELD(MainMenuUI, SniperCoinsText)
        .ENGINE_FIELD(MainMenuUI, SniperXPText)
        .ENGINE_FIELD(MainMenuUI, isAssaulttrue)
        .ENGINE_FIELD(MainMenuUI, isSnipertrue)
        .ENGINE_FIELD(MainMenuUI, WeaponBtn)
        .ENGINE_FIELD(MainMenuUI, WeaponbtnLocation)
        .ENGINE_FIELD(MainMenuUI, Spawnbtn)
        .ENGINE_FIELD(MainMenuUI, WeaponSpawnbtn)
        .ENGINE_FIELD(MainMenuUI, activeCanvases)
        .ENGINE_FIELD(MainMenuUI, GainPop)
        .property("shownBalance", &MainMenuUI::shownBalance)
        .property("isChange", &MainMenuUI::changing)
        .method("ProfileData", &MainMenuUI::ProfileData)
        .method("AssignedCurrency", &MainMenuUI::AssignedCurrency)
        .method("ChangePanel", &MainMenuUI::ChangePanel)
        .method("EnterName", &MainMenuUI::EnterName)
        .method("ShowMsg", &MainMenuUI::ShowMsg)
        .method("ClosePrivacy", &MainMenuUI::ClosePrivacy)
        .method("Exit", &MainMenuUI::Exit)
        .method("CloseExit", &MainMenuUI::CloseExit)
        .method("Quit", &MainMenuUI::Quit)
        .method("RateUS", &MainMenuUI::RateUS)
        .method("Gameads", &MainMenuUI::Gameads)
        .method("ModesSelect", &MainMenuUI::ModesSelect)
        .method("SniperMissionSelect", &MainMenuUI::SniperMissionSelect)
        .method("SniperStart", &MainMenuUI::SniperStart)
        .method("MatchBtn", &MainMenuUI::MatchBtn)
        .method("MatchStart", &MainMenuUI::MatchStart)
        .method("MissionBtn", &MainMenuUI::MissionBtn)
        .method("DestroySpawnBtn", &MainMenuUI::DestroySpawnBtn)
        .method("AssultsMissionSelect", &MainMenuUI::AssultsMissionSelect)
        .method("LoadoutWeaponBtn", &MainMenuUI::LoadoutWeaponBtn)
        .method("DestoryweaponBtn", &MainMenuUI::DestoryweaponBtn)
        .method("BuyAssaultWeapons", &MainMenuUI::BuyAssaultWeapons)
        .method("SubStoreWeapons", &MainMenuUI::SubStoreWeapons)
        .method("StoreRewards", &MainMenuUI::StoreRewards);
}

// Set at creation, ahead of the first frame; a second menu object would take the place of the
// first here.
void MainMenuUI::onCreated() { Instence = this; }

void MainMenuUI::onFirstFrame() {
    levelsManager = runtime().findObjectOfType<GamesManeger>();
    if (!levelsManager) engine::Log::warning("Main menu: no game manager found; the mission list stays empty");
    if (SoundManager::Instence) SoundManager::Instence->Background(Audio::Sound1);
    // Anything but 1 counts as a first run, including a store that has lost the flag.
    if (GlobalValue::Onetime() == 1) {
        ProfileData();
    } else {
        // The flag is gone but a career is there (an older build, a damaged store): the first
        // run only fills in what is missing and never resets what was earned.
        const bool career = GlobalValue::holdsProgress();
        if (career) engine::Log::warning("Main menu: the first-run flag was missing from a store that holds progress; the progress is kept");
        seedFirstRun();
        if (career) ProfileData();
        // A kept career skips the name prompt unless its name is missing too.
        if (!career || GlobalValue::playername().empty()) {
            show(EnterPlayerNAme, true);
            isChange = true;
        }
    }
    // A damaged store must not send play to a mission that does not exist.
    if (levelsManager) {
        // When `storedIndex` hands back a different number from the stored one, the choice goes
        // back to mission 0. An empty table is left alone, since no index would fit it.
        size_t n = levelsManager->gamesMission.size();
        int chosen = GlobalValue::Assaultmission();
        if (n > 0 && storedIndex(chosen, n, "Assaultmission") != chosen) GlobalValue::Assaultmission(0);
    }
    // Comes up again at each start until ClosePrivacy has stored a 1.
    if (GlobalValue::Privacy() != 1) show(PrivacyPolicy, true);
    // The menu begins in assault mode, so the first visit to the mode panel builds that list.
    isAssaulttrue = true;
    AssignedCurrency();
    if (AdsManager::Instence) {
        AdsManager::Instence->ShowBanner();
        AdsManager::Instence->ChangebannerPosition(AdsManager::BannerPosition::Top);
    }
}

// The starting profile of a new install, in one commit with its "done" flag: a launch
// killed half way finds no flag and seeds again, never a profile half set up.
void MainMenuUI::seedFirstRun() {
    engine::Prefs& prefs = engine::Prefs::active();
    // The writes below belong to this transaction and take effect together at `commit`, so a new
    // one has to go between the two.
    engine::Prefs::Transaction tx(prefs);
    // Only where nothing is stored: a value already there is the player's.
    auto seed = [&](const std::string& key, void (*write)(int), int value) {
        if (!prefs.hasKey(key)) write(value);
    };
    seed(GlobalValue::Daimonds, &GlobalValue::TotalDaimonds, 500);
    // Written without the key check the others get: a damaged flag may exist with a wrong value
    // and still has to become 1.
    GlobalValue::Onetime(1);
    seed(GlobalValue::TotalScore, &GlobalValue::totalscore, 500);
    seed(GlobalValue::autofire, &GlobalValue::Autofire, 1);
    LoadOut* loadout = LoadOut::Instence.get();
    // `front` on an empty list is undefined, hence the check. Without weapons the profile is still
    // seeded and marked done, just with no weapon stored.
    if (loadout && !loadout->Assaultweapons.empty()) {
        seed(GlobalValue::assaultweapon, &GlobalValue::AssaultPlayerWeapon, loadout->Assaultweapons.front().WeaponID);
        seed(GlobalValue::tempweapon, &GlobalValue::TempAssaultWeapon, loadout->Assaultweapons.front().TextureID);
    } else {
        engine::Log::warning("Main menu: no assault weapon to start with");
    }
    if (loadout && !loadout->Sniperweapons.empty())
        seed(GlobalValue::sniperweapon, &GlobalValue::SniperPlayerWeapon, loadout->Sniperweapons.front().WeaponID);
    else engine::Log::warning("Main menu: no sniper weapon to start with");
    if (!tx.commit()) engine::Log::warning("Main menu: the starting profile could not be saved; it is set up again next time");
}

// The comparison uses `shownDiamonds_`, the balance last handed to AssignedCurrency, and not
// `displayed_`, which lags behind while the labels count up; comparing with that would restart the
// count on each frame. Until `isChange` is set, by the name prompt or a panel change, the balance
// is not watched.
void MainMenuUI::onFrame() {
    // A reward paid while its video is still on screen counts up once the player can see it.
    if (isChange && GlobalValue::TotalDaimonds() != shownDiamonds_ &&
        !(AdsManager::Instence && AdsManager::Instence->FullScreenShowing()))
        AssignedCurrency();
    if (auto* input = runtime().findSystem<engine::Input>(); input && input->backPressed()) {
        // A full-screen ad on top takes the key; the leave dialog must not open beneath it.
        if (AdsManager::Instence && AdsManager::Instence->BackKeyTakenByAd()) return;
        show(Exitpanel, true);
    }
}

// Reads the profile afresh from the store, so call it after anything that changes name, level or
// score. The slider gets its maximum before its value, so the value is placed on the new range,
// and it is set without notifying so that listeners do not take it for the player's input.
void MainMenuUI::ProfileData() {
    setText(Name, GlobalValue::playername());
    setText(Level, std::to_string(GlobalValue::playerlevel()));
    if (Scoreslider) {
        Scoreslider->maxValue = float(GlobalValue::totalscore());
        Scoreslider->setValueWithoutNotify(float(GlobalValue::playerscore()));
    }
    setText(RequiredScore, std::to_string(GlobalValue::totalscore()));
    setText(NumofScore, std::to_string(GlobalValue::playerscore()));
}

// The one place that writes the balance labels, which keeps `displayed_` equal to the number on
// screen; the next count starts from it.
void MainMenuUI::writeBalance(int value) {
    displayed_ = value;
    diamondText_ = std::to_string(value);
    for (auto& label : Daimonds) setText(label, diamondText_);
}

// Spending shows at once; diamonds that come in count up and show their gain.
void MainMenuUI::AssignedCurrency() {
    // With 500 on screen and 650 stored, the pop reads +150 and the labels run from 500 to 650.
    // With 300 stored, the labels change to 300 at once and no pop appears.
    const int balance = GlobalValue::TotalDaimonds();
    const int from = displayed_;
    shownDiamonds_ = balance;
    // A count still running would go on writing its own numbers over the new ones.
    if (count_) stopRoutine(count_);
    count_ = {};
    // A negative `from` is no real balance to count from, so the first figure is written straight
    // away.
    if (from < 0 || balance <= from) {
        writeBalance(balance);
        return;
    }
    ShowGain(balance - from, visibleBalance());
    count_ = startRoutine(countUp(from, balance));
}

// The balance has a label on several panels; the gain belongs beside one the player can see. With
// none active the result is empty, and ShowGain leaves the pop where it stands.
engine::Ref<engine::Label> MainMenuUI::visibleBalance() const {
    for (auto& label : Daimonds)
        if (label && label->gameObject().activeInHierarchy()) return label;
    return {};
}

// Half way through the time `k` is 0.5 and becomes 1 - 0.25 = 0.75, so a count from 500 to 600
// already shows 575. The cap at 1 stops a long frame from running past the target.
engine::Routine MainMenuUI::countUp(int from, int to) {
    for (float t = 0; t < kTickSeconds;) {
        co_await engine::NextFrame{};
        t += runtime().time().deltaTime;
        float k = std::min(1.0f, t / kTickSeconds);
        k = 1 - (1 - k) * (1 - k);  // quick at first, settling on the value
        int value = from + int(float(to - from) * k);
        // The whole number often stays the same between frames, and then the labels need no new
        // text.
        if (value != displayed_) writeBalance(value);
    }
    // Ends on the exact balance whatever the float arithmetic rounded to, then clears the handle
    // so nobody stops a finished routine.
    writeBalance(to);
    count_ = {};
}

// Places the pop before starting `riseAndFade`, because that routine takes the position it finds
// as its base.
void MainMenuUI::ShowGain(int amount, const engine::Ref<engine::Label>& near) {
    if (!GainPop || amount == 0) return;
    engine::Rect* pop = GainPop->rect();
    if (!pop) return;
    GainPop->text = (amount > 0 ? "+" : "") + std::to_string(amount);
    if (near && near->rect()) {
        const engine::ScreenRect& r = near->rect()->screenRect();
        // Dividing by the scale turns screen units into the pop's own, and a scale of zero or less
        // counts as 1. A label at x = 200, 100 wide, at scale 2 puts the pop's centre at (200 +
        // 50) / 2 = 125.
        float s = near->rect()->scale() > 0 ? near->rect()->scale() : 1;
        pop->anchorMin = pop->anchorMax = {0, 0};
        pop->pivot = {0.5f, 0};
        pop->position = {(r.x + r.w * 0.5f) / s, (r.y + r.h) / s + 6};
    }
    GainPop->gameObject().setActive(true);
    if (gain_) stopRoutine(gain_);
    gain_ = startRoutine(riseAndFade());
}

// Stays opaque for the first 60% of the time, then fades evenly over the rest. At 80% the alpha is
// 1 - 0.2 / 0.4 = 0.5 and the pop has risen 24 * 0.8 = 19.2.
engine::Routine MainMenuUI::riseAndFade() {
    engine::Rect* pop = GainPop ? GainPop->rect() : nullptr;
    if (!pop) co_return;
    const float y0 = pop->position.y;
    for (float t = 0; t < kGainSeconds;) {
        pop->alpha = t < kGainSeconds * 0.6f ? 1.0f : 1 - (t - kGainSeconds * 0.6f) / (kGainSeconds * 0.4f);
        pop->position.y = y0 + 24 * (t / kGainSeconds);
        co_await engine::NextFrame{};
        // The label may be destroyed during the wait, and `pop` would then point at freed memory.
        if (!GainPop) co_return;
        t += runtime().time().deltaTime;
    }
    // Puts alpha and height back before hiding, so the next gain starts from a clean state.
    pop->alpha = 1;
    pop->position.y = y0;
    GainPop->gameObject().setActive(false);
    gain_ = {};
}

// Takes the reference by value because the routine outlives the call that started it, and checks
// it again after each wait. Half way in, the panel is half opaque and a quarter of kPanelSlide
// from its place.
engine::Routine MainMenuUI::fadeIn(engine::Ref<engine::GameObject> panel) {
    engine::Rect* r = panel ? panel->getComponent<engine::Rect>() : nullptr;
    if (!r) co_return;
    for (float t = 0; t < kPanelFadeSeconds;) {
        float k = t / kPanelFadeSeconds;
        r->alpha = k;
        r->position.y = kPanelSlide * (1 - k) * (1 - k);
        co_await engine::NextFrame{};
        if (!panel) co_return;
        t += runtime().time().deltaTime;
    }
    r->alpha = 1;
    r->position.y = 0;
    fade_ = {};
}

// The id is both a position in `activeCanvases` and a value of Panel, so the list must keep the
// enum's order. A bad id is turned away before anything changes, leaving the current panel up.
void MainMenuUI::ChangePanel(int id) {
    if (!inRange(id, activeCanvases.size(), "Menu panel")) return;
    isChange = true;
    // A panel still fading in when the next one is asked for settles at once.
    if (fade_) stopRoutine(fade_);
    fade_ = {};
    if (StoreScript::Instence) StoreScript::Instence->closeDialogs();
    for (auto& c : activeCanvases) {
        show(c.Panels, false);
        // Stopping a fade leaves its panel half transparent and out of place, so the panels are
        // reset here as they are hidden.
        if (auto* r = c.Panels ? c.Panels->getComponent<engine::Rect>() : nullptr) r->alpha = 1, r->position.y = 0;
    }
    const auto& shownPanel = activeCanvases[size_t(id)].Panels;
    show(shownPanel, true);
    fade_ = startRoutine(fadeIn(shownPanel));
    playClick(Audio::Sound2);
    using Mode = GamesManeger::Modestype;
    // Runs after the panel is shown, since these calls fill or clear what is on it. Leaving for
    // the main screen drops the list rows; returning to the mode panel rebuilds the list for the
    // mode last chosen.
    switch (Panel(id)) {
        case Panel::MainScreen:
            DestroySpawnBtn();
            if (StoreScript::Instence) StoreScript::Instence->DestroySpawnbtn();
            break;
        case Panel::Mode:
            ModesSelect(int(isAssaulttrue ? Mode::AssultsMission : isSnipertrue ? Mode::SniperMission : Mode::Multiplayer));
            DestoryweaponBtn();
            break;
        case Panel::Store:
            if (StoreScript::Instence) StoreScript::Instence->AssaultBtn();
            break;
        default: break;
    }
}

// An empty field gives a name such as Guest417, so the player can go on without typing. Any other
// text is stored as typed, and spaces alone count as a name. ProfileData comes last to show the
// stored result.
void MainMenuUI::EnterName() {
    std::string typed = playername ? playername->text : std::string();
    if (!typed.empty()) {
        GlobalValue::playername(typed);
        show(EnterPlayerNAme, false);
        playClick(Audio::Sound2);
    } else {
        playClick(Audio::Sound4);
        GlobalValue::playername("Guest" + std::to_string(engine::Random::range(101, 999)));
        show(EnterPlayerNAme, false);
    }
    ProfileData();
}

// The message needs no tap to go away: HideMsg closes the panel after kToastSeconds.
void MainMenuUI::ShowMsg(const std::string& Msg) {
    show(MsgPanel, true);
    setText(MsgTExt, Msg);
    startRoutine(HideMsg());
    playClick(Audio::Sound2);
}

engine::Routine MainMenuUI::HideMsg() {
    co_await engine::WaitSeconds{kToastSeconds};
    show(MsgPanel, false);
    playClick(Audio::Sound4);
}

void MainMenuUI::ClosePrivacy() {
    show(PrivacyPolicy, false);
    // This is the value `onFirstFrame` tests, so the panel stays away from the next start on.
    GlobalValue::Privacy(1);
}

// Opens the same dialog as the back key; the game ends only through Quit.
void MainMenuUI::Exit() { show(Exitpanel, true); }
void MainMenuUI::CloseExit() { show(Exitpanel, false); }
void MainMenuUI::Quit() { runtime().quit(); }

// The same as the rate button after a mission: the store page, and remember it.
void MainMenuUI::RateUS() {
    engine::UrlOpener::open(engine::Settings::getString("store.pageUrl"));
    GlobalValue::RateUS(1);
}

// In spite of its name, `index` is the address to open.
void MainMenuUI::Gameads(const std::string& index) { engine::UrlOpener::open(index); }

// `index` picks the panel, the highlight and the mode, so both lists must follow the order of
// Modestype. A number that is neither the sniper nor the match mode falls through to the assault
// list.
void MainMenuUI::ModesSelect(int index) {
    // The old rows must go first, because `buildMissionList` appends and row positions have to
    // start again at 0. The match builds no rows, so its list stays empty.
    DestroySpawnBtn();
    for (size_t i = 0; i < modesPanel.size(); ++i) show(modesPanel[i], false);
    for (size_t i = 0; i < modesBtnBorder.size(); ++i) show(modesBtnBorder[i], false);
    if (inRange(index, modesPanel.size(), "Mode panel")) show(modesPanel[size_t(index)], true);
    if (inRange(index, modesBtnBorder.size(), "Mode highlight")) show(modesBtnBorder[size_t(index)], true);
    if (index == int(GamesManeger::Modestype::SniperMission)) SniperMissionBtn();
    else if (index == int(GamesManeger::Modestype::Multiplayer)) MatchBtn();
    else MissionBtn();
}

void MainMenuUI::MissionBtn() {
    chooseMode(GamesManeger::Modestype::AssultsMission);
    buildMissionList(GamesManeger::Modestype::AssultsMission);
}

void MainMenuUI::SniperMissionBtn() {
    chooseMode(GamesManeger::Modestype::SniperMission);
    buildMissionList(GamesManeger::Modestype::SniperMission);
}

void MainMenuUI::AssultsMissionSelect(int index) { selectMission(GamesManeger::Modestype::AssultsMission, index); }

void MainMenuUI::SniperMissionSelect(int index) { selectMission(GamesManeger::Modestype::SniperMission, index); }

// A row may already be gone, so its reference is tested first; clearing afterwards leaves no dead
// entries to shift the indices.
void MainMenuUI::DestroySpawnBtn() {
    for (auto& b : Spawnbtn)
        if (b) runtime().destroy(*b);
    Spawnbtn.clear();
}

// The mode the game plays next: a ladder, or the match when neither flag is set.
void MainMenuUI::chooseMode(GamesManeger::Modestype mode) {
    // Both flags are set from one mode, so they cannot both be true. The game manager gets a copy,
    // which has to change with them.
    isAssaulttrue = mode == GamesManeger::Modestype::AssultsMission;
    isSnipertrue = mode == GamesManeger::Modestype::SniperMission;
    if (GamesManeger::Instance) {
        GamesManeger::Instance->isAssault = isAssaulttrue;
        GamesManeger::Instance->isSniper = isSnipertrue;
    }
}

// Bundles the widgets of one ladder so that building and selecting share their code. Any mode but
// the sniper's gets the assault set.
MainMenuUI::MissionList MainMenuUI::missionList(GamesManeger::Modestype mode) const {
    if (mode == GamesManeger::Modestype::SniperMission)
        return {SniperMissionButtonsLocation, SnipermissionScrollview, SniperObjective, SniperXPText, SniperCoinsText,
                "Sniper mission"};
    return {AssultMissionButtonsLocation, AssaultmissionScrollview, assualtObjective, assualtXPText, assualtCoinsText,
            "Mission"};
}

// Expects Spawnbtn to be empty, as ModesSelect leaves it. Returns without rows when the manager,
// the row prefab or the parent is not there.
void MainMenuUI::buildMissionList(GamesManeger::Modestype mode) {
    const MissionList list = missionList(mode);
    if (!levelsManager || !MissionButtons || !list.rows) return;
    const Ladder ladder = Ladder::of(*levelsManager, mode);
    // `ladder.table` is dereferenced just below, so this check has to stay ahead of it.
    if (ladder.empty()) return;
    auto& table = *ladder.table;
    const int highest = ladder.furthestMission();
    // Refreshes the lock marks before the loop, which reads `isLock` for each row.
    levelsManager->readUnlockMarks();
    engine::Ref<MainMenuUI> self(this);
    // The list opens on the highest unlocked mission: stored once, not once a row.
    ladder.setCurrent(highest);
    for (int x = 0; x < int(table.size()); ++x) {
        auto& m = table[size_t(x)];
        engine::GameObject& b = runtime().instantiate(*MissionButtons, list.rows.get());
        if (auto* parts = b.getComponent<MissionBtnPrefeb>()) {
            setText(parts->MisionName, m.MissionName);
            show(parts->Selected, ladder.current() == m.missionnum);
            show(parts->Lockimage, m.isLock);
        }
        // The action keeps its own reference to the menu and copies `mode` and `x`, since it runs
        // long after this loop, perhaps when the menu is gone.
        addAction(engine::Ref<engine::GameObject>(&b), [self, mode, x] {
            if (self) self->selectMission(mode, x);
        });
        // Added even when the row has no MissionBtnPrefeb, so row x still stands for mission x.
        Spawnbtn.push_back(engine::Ref<engine::GameObject>(&b));
    }
    selectMission(mode, highest);
    revealMission(list, highest, table.size());
}

// The scroll bar at the mission's share of the list; that share leaves the last rows cut at
// the bottom, so the list also scrolls the row into full view.
void MainMenuUI::revealMission(const MissionList& list, int index, size_t count) {
    // Mission 5 of 20 sets the bar to 0.25, while the last, 19, gives 0.95 and not the full 1. The
    // scroll view therefore moves second and has the final say.
    if (!list.scrollview) return;
    if (auto* bar = list.scrollview->getComponentInChildren<engine::Scrollbar>(true))
        bar->setValue(float(double(index) * 100.0 / double(count) * 0.01));
    if (size_t(index) < Spawnbtn.size() && Spawnbtn[size_t(index)])
        if (auto* view = list.scrollview->getComponent<engine::ScrollView>())
            if (auto* row = Spawnbtn[size_t(index)]->getComponent<engine::Rect>()) view->reveal(*row);
}

// A locked mission shows its objective and rewards but changes neither the stored choice nor the
// highlighted row. Without a game manager the ladder has no table, and only the click is heard.
void MainMenuUI::selectMission(GamesManeger::Modestype mode, int index) {
    playClick(Audio::Sound4);
    const MissionList list = missionList(mode);
    const Ladder ladder = levelsManager ? Ladder::of(*levelsManager, mode) : Ladder{};
    if (!ladder.table || !inRange(index, ladder.table->size(), list.what)) return;
    const auto& m = (*ladder.table)[size_t(index)];
    if (!m.isLock) {
        // The list's opening already stored it: a write a row would be a commit a row.
        if (ladder.current() != m.missionnum) ladder.setCurrent(m.missionnum);
        // Every highlight goes off before one comes on, so the earlier choice need not be
        // remembered.
        for (auto& b : Spawnbtn)
            if (auto* parts = b ? b->getComponent<MissionBtnPrefeb>() : nullptr) show(parts->Selected, false);
        if (size_t(index) < Spawnbtn.size() && Spawnbtn[size_t(index)])
            if (auto* parts = Spawnbtn[size_t(index)]->getComponent<MissionBtnPrefeb>()) show(parts->Selected, true);
    }
    setText(list.objective, m.Objective);
    setText(list.xp, std::to_string(m.Xp));
    setText(list.coins, std::to_string(m.Coins));
}

// Ignored outside sniper mode. The loadout starts the level when there is one, and the game
// manager is the fallback.
void MainMenuUI::SniperStart() {
    if (!isSnipertrue) return;
    playClick(Audio::Sound1);
    if (LoadOut* loadout = LoadOut::Instence.get()) loadout->LoadLevel();
    else if (GamesManeger::Instance) GamesManeger::Instance->LoadLevel();
}

void MainMenuUI::MatchBtn() { chooseMode(GamesManeger::Modestype::Multiplayer); }

// Needs both mode flags off, as MatchBtn leaves them. The loading cover goes up before the scene
// change is requested.
void MainMenuUI::MatchStart() {
    if (isAssaulttrue || isSnipertrue) return;
    playClick(Audio::Sound1);
    if (AdsManager::Instence) AdsManager::Instence->HideBannerRactangular();
    if (LoadOut* loadout = LoadOut::Instence.get()) show(loadout->Loadding, true);
    runtime().loadScene(kBotMatchScene);
}

// Builds one row per assault weapon, locked ones offering a purchase and owned ones the equip
// button. It works in assault mode alone, and with no loadout, prefab or parent the panel opens
// without rows.
void MainMenuUI::LoadoutWeaponBtn() {
    if (!isAssaulttrue) return;
    openPanel(Panel::Loadout);
    if (AdsManager::Instence) AdsManager::Instence->ShowfullScreenADMob();
    // Opening twice without the mode panel in between must not stack a second set.
    DestoryweaponBtn();
    LoadOut* loadout = LoadOut::Instence.get();
    if (!loadout || !WeaponBtn || !WeaponbtnLocation) return;
    const int equipped = GlobalValue::AssaultPlayerWeapon();
    for (int a = 0; a < int(loadout->Assaultweapons.size()); ++a) {
        const auto& w = loadout->Assaultweapons[size_t(a)];
        engine::GameObject& rowObject = runtime().instantiate(*WeaponBtn, WeaponbtnLocation.get());
        engine::Ref<engine::GameObject> rowRef(&rowObject);
        // Stored before the component check, so a row skipped by `continue` still holds its place
        // and BuyAssaultWeapons finds the right one by index.
        WeaponSpawnbtn.push_back(rowRef);
        auto* row = rowObject.getComponent<weaponbtnlistprefebScript>();
        if (!row) continue;
        setText(row->weaponname, w.WeaponName);
        if (row->weaponimage) row->weaponimage->sprite = w.WeaponsImage;
        setOnlyAction(rowRef, [a] {
            if (LoadOut::Instence) LoadOut::Instence->AssaultWeaponSelectBtn(a);
        });
        engine::Ref<MainMenuUI> self(this);
        if (w.isLock) {
            show(row->BUy, true);
            setText(row->Price, std::to_string(w.Price));
            show(row->Equiped, false);
            // Copies `a`, since the loop variable is gone by the time of the tap, and tests the
            // menu reference before using it.
            setOnlyAction(row->BUy, [self, a] {
                if (self) self->BuyAssaultWeapons(a);
            });
        } else {
            show(row->BUy, false);
            show(row->Equiped, true);
            setOnlyAction(row->Equiped, [a] {
                if (LoadOut::Instence) LoadOut::Instence->Eqiupedweapon(a);
            });
        }
        setChildText(row->Equiped, std::string(a == equipped ? LoadOut::kEquiped : LoadOut::kEquip));
    }
    if (loadout->Assaultweapons.empty()) return;
    // Done after the rows exist. `storedIndex` stands between the saved number and the list,
    // because a damaged store may hold one outside it.
    loadout->AssaultWeaponSelectBtn(
        storedIndex(GlobalValue::TempAssaultWeapon(), loadout->Assaultweapons.size(), "TempAssaultWeapon"));
}

void MainMenuUI::DestoryweaponBtn() {
    for (auto& r : WeaponSpawnbtn)
        if (r) runtime().destroy(*r);
    WeaponSpawnbtn.clear();
}

// Only a completed purchase gets past the switch; the other results leave balance, equipment and
// rows as they were. A weapon already owned returns without a message.
void MainMenuUI::BuyAssaultWeapons(int index) {
    playClick(Audio::Sound3);
    LoadOut* loadout = LoadOut::Instence.get();
    if (!loadout || !inRange(index, loadout->Assaultweapons.size(), "Loadout weapon")) return;
    auto& w = loadout->Assaultweapons[size_t(index)];
    switch (Purchase::weapon(w, false)) {
        case Purchase::Result::AlreadyOwned: return;
        // As in the store: say why, and the balance's "+" to the free rewards is one tap away.
        case Purchase::Result::TooFewDiamonds: ShowMsg(std::string(StoreScript::kAssaultShortage)); return;
        case Purchase::Result::NotSaved: ShowMsg(std::string(Purchase::kNotSaved)); return;
        case Purchase::Result::Bought: break;
    }
    // The balance is refreshed before the new weapon is equipped, and as spending lowers it, the
    // labels change at once.
    AssignedCurrency();
    loadout->Eqiupedweapon(index);
    if (size_t(index) < WeaponSpawnbtn.size() && WeaponSpawnbtn[size_t(index)])
        if (auto* row = WeaponSpawnbtn[size_t(index)]->getComponent<weaponbtnlistprefebScript>()) {
            // Turns this row from buying to equipping in place, which saves rebuilding the list.
            // The equip button had no action while the weapon was locked, so it gets one now.
            show(row->BUy, false);
            show(row->Equiped, true);
            setOnlyAction(row->Equiped, [index] {
                if (LoadOut::Instence) LoadOut::Instence->Eqiupedweapon(index);
            });
        }
}

void MainMenuUI::SubStoreWeapons(int index) {
    openPanel(Panel::Store);
    // ChangePanel opens the store on its assault page, so the wanted weapon has to be asked for
    // after the panel is up.
    if (StoreScript::Instence) StoreScript::Instence->OpenAssaultWeapon(index);
}

void MainMenuUI::StoreRewards() {
    openPanel(Panel::Store);
    // Comes after the panel for the same reason: the rewards page must be the last one chosen.
    if (StoreScript::Instence) StoreScript::Instence->RewardsBtn();
}

}  // namespace sortie
