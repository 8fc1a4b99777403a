// The store: weapon pages, detail view, confirmation, packs and reward offers.
#include "MenuFixture.h"
#include "menu/MenuWidgets.h"
#include "store/StoreGeneralBtnScript.h"

#include <utility>

namespace {

using sortie::GlobalValue;
using Panels = sortie::StoreScript::Storepanels;
using Audio = sortie::SoundManager::Audio;

// Exercises the store from its pages to the stored result of a purchase. A page fills the shared
// list destroybtn with its rows; a buy button or Confirm raises the confirmation for one item, and
// the yes button then carries the purchase out, changing the balance and the unlock key or stock.
// Tests follow that order, because the yes button acts on the item confirmed last. Opening another
// page replaces the rows, so they are looked up again through storeRow after a change.
class Store : public MenuScene {
protected:
    // The balance is stored before panel 6 opens. That panel starts on the assault page, so rows
    // fetched right after this call are assault weapons.
    void openStore(int diamonds) {
        returningPlayer(diamonds);
        menu().ChangePanel(6);
    }
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    void confirmBuy() { ASSERT_TRUE(press(store().yesBuy)); }
};

TEST_F(Store, TheAssaultPageListsEveryWeaponWithItsModelAndPriceOrEquip) {
    openStore(500);
    auto& list = loadout().Assaultweapons;
    // Tests in this file reach assault weapon 4 and sniper weapon 2 by position, so a shorter
    // catalogue should fail here first.
    ASSERT_GE(list.size(), 6u);
    ASSERT_GE(loadout().Sniperweapons.size(), 3u);
    ASSERT_EQ(store().destroybtn.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // Rows, unlock keys and stored choices address a weapon by its position, which works only
        // while both ids equal it.
        EXPECT_EQ(list[i].WeaponID, int(i));
        EXPECT_EQ(list[i].TextureID, int(i));
        auto& row = storeRow(i);
        EXPECT_EQ(row.Weaponname->text, list[i].WeaponName);
        EXPECT_EQ(row.Weaponid->text, std::to_string(i));
        EXPECT_EQ(row.WeaponType->text, list[i].Weapontype);
        // Exactly one model for each row: none would leave the card empty, and two would mean that
        // an old one was left behind.
        EXPECT_EQ(row.WeaponsSpawnLocation->children().size(), 1u);
        // The lock alone decides which button a row has: a locked weapon offers its price, an
        // owned one the equip button, never both.
        EXPECT_EQ(shown(row.BuyBtn), list[i].isLock);
        EXPECT_EQ(shown(row.Equipedbtn), !list[i].isLock);
        if (list[i].isLock) {
            EXPECT_EQ(textOf(row.BuyBtn), std::to_string(list[i].Price));
        }
    }
    EXPECT_FALSE(list[0].isLock);
    EXPECT_EQ(textOf(storeRow(0).Equipedbtn), "Equiped");
    EXPECT_TRUE(shown(store().SelectedImage[0]));
}

TEST_F(Store, CardsShowTheirStatsAsBarsAndTheConfirmationNamesItemAndPrice) {
    openStore(500);
    for (bool sniper : {false, true}) {
        SCOPED_TRACE(sniper ? "sniper" : "assault");
        // The store already stands on the assault page, so only the second pass has to switch.
        if (sniper) store().SniperBtn();
        auto& list = sniper ? loadout().Sniperweapons : loadout().Assaultweapons;
        ASSERT_EQ(store().destroybtn.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            auto& row = storeRow(i);
            // Pairs hold the address of the bar, so an unset one is caught by the first check
            // inside the loop before it is used.
            for (auto [bar, value] : {std::pair{&row.damageBar, list[i].Damage}, std::pair{&row.accuracyBar, list[i].Accuracy},
                                      std::pair{&row.firerateBar, list[i].FireRate}, std::pair{&row.rangeBar, list[i].Range}}) {
                ASSERT_TRUE(*bar);
                EXPECT_TRUE((*bar)->gameObject().activeInHierarchy());
                EXPECT_FLOAT_EQ((*bar)->value(), value);
                EXPECT_LE(value, (*bar)->maxValue) << "a stat past its bar's end reads as the best";
            }
            // The catalogue number is still written, but no card shows it.
            EXPECT_EQ(row.Weaponid->text, std::to_string(list[i].WeaponID));
            EXPECT_FALSE(row.Weaponid->gameObject().activeInHierarchy());
        }
        // The bars tell weapons apart.
        EXPECT_NE(storeRow(0).rangeBar->normalizedValue(), storeRow(list.size() - 1).rangeBar->normalizedValue());
    }
    struct Case {
        int index;
        Panels type;
        std::string name;
        int price;
    };
    const auto& sniper = loadout().Sniperweapons[1];
    const auto& assault = loadout().Assaultweapons[4];
    const auto& frags = store().Grenade[1];
    const auto& kits = store().Health[0];
    // An index counts within its own list: 1 means the second sniper weapon in one case and the
    // second grenade pack in another, so the type must be passed along with it.
    for (const Case& c : {Case{4, Panels::Assault, assault.WeaponName, assault.Price},
                          Case{1, Panels::Sniper, sniper.WeaponName, sniper.Price},
                          Case{1, Panels::Gernade, frags.WeaponName, frags.Price},
                          Case{0, Panels::Health, kits.WeaponName, kits.Price}}) {
        SCOPED_TRACE(c.name);
        store().Confirm(c.index, c.type);
        ASSERT_TRUE(shown(store().Conformpanel));
        const std::string& q = store().ConformText->text;
        // Name and price are searched for inside the question, which leaves the rest of its
        // wording free to change.
        EXPECT_NE(q.find(c.name), std::string::npos) << q;
        EXPECT_NE(q.find(std::to_string(c.price)), std::string::npos) << q;
        store().CloseConform();
    }
    // The last case was the health pack, and closing the panel leaves its text in place, so the
    // question can still be read here.
    EXPECT_NE(store().ConformText->text.find(std::to_string(kits.NoOfItem) + " med kit"), std::string::npos);
}

TEST_F(Store, ShortageMessagesNameTheirPage) {
    struct Case {
        Panels page;
        const char* message;
    };
    for (Case c : {Case{Panels::Assault, "You Dont Have Enough CP"}, Case{Panels::Sniper, "You Dont Have Enough GP"}}) {
        // Sets the balance to 10 again and returns to the assault page for each case. That is too
        // little for the second weapon of either list.
        openStore(10);
        if (c.page == Panels::Sniper) store().SniperBtn();
        auto& row = storeRow(1);
        ASSERT_TRUE(press(row.BuyBtn));
        EXPECT_TRUE(shown(store().Conformpanel));
        EXPECT_EQ(sounds().lastClick(), int(Audio::Sound1));
        confirmBuy();
        EXPECT_EQ(menu().MsgTExt->text, c.message);
        EXPECT_TRUE(shown(menu().MsgPanel));
        // The confirmation closes after a refused purchase as well, so that the message is not
        // shown together with it.
        EXPECT_FALSE(shown(store().Conformpanel));
        EXPECT_EQ(GlobalValue::TotalDaimonds(), 10);
        EXPECT_EQ(prefInt(c.page == Panels::Sniper ? sniperKey(1) : assaultKey(1)), 0);
        // The row still offers the weapon, in line with the key that stayed 0.
        EXPECT_TRUE(shown(row.BuyBtn));
    }
}

// One ownership rule everywhere: a weapon is owned when its unlock key holds 1, the only
// value a purchase writes. The list, the purchase in the store and the one in the loadout
// agree (and so does play), so a damaged key neither blocks a weapon forever nor gives it away.
TEST_F(Store, AWeaponIsOwnedExactlyWhenItsKeyHoldsOne) {
    struct Case {
        int stored;
        bool owned;
    };
    openStore(0);
    // 0 stands for a weapon not bought and 1 for an owned one; 2 and -1 are damaged keys, which
    // count as not owned.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        for (bool inLoadout : {false, true}) {
            SCOPED_TRACE(testing::Message() << "stored " << c.stored << (inLoadout ? " loadout" : " store"));
            // Key and balance are written again on every pass, because the pass before may have
            // bought the weapon and spent diamonds.
            setPref(assaultKey(2), c.stored);
            GlobalValue::TotalDaimonds(5000);
            relaunch();  // the catalogue as authored, ownership restored from the key
            menu().ChangePanel(6);
            const int price = loadout().Assaultweapons[2].Price;
            EXPECT_EQ(loadout().Assaultweapons[2].isLock, !c.owned);
            EXPECT_EQ(shown(storeRow(2).BuyBtn), !c.owned);
            int clicks = sounds().clickCount();
            if (inLoadout) {
                menu().LoadoutWeaponBtn();
                // In the loadout the purchase happens in this one call, with no confirmation
                // between, so the click count is checked only on the store's path.
                menu().BuyAssaultWeapons(2);
            } else {
                store().Confirm(2, Panels::Assault);
                confirmBuy();
                EXPECT_FALSE(shown(store().Conformpanel));
                EXPECT_EQ(sounds().clickCount(), clicks + 2);  // the confirmation, then the purchase click
            }
            EXPECT_EQ(sounds().lastClick(), int(Audio::Sound3));
            EXPECT_FALSE(shown(menu().MsgPanel));
            // Buying an owned weapon again succeeds but costs nothing: the balance stays at 5000.
            // In the other cases the price is taken once.
            EXPECT_EQ(GlobalValue::TotalDaimonds(), c.owned ? 5000 : 5000 - price);
            // After a purchase a damaged 2 or -1 has been replaced by 1, so the weapon is owned
            // from then on.
            EXPECT_EQ(prefInt(assaultKey(2)), 1);
            EXPECT_FALSE(loadout().Assaultweapons[2].isLock);
        }
    }
}

TEST_F(Store, BuyingFromTheListOwnsButDoesNotEquip) {
    openStore(1000);
    int price = loadout().Assaultweapons[1].Price;
    ASSERT_TRUE(press(storeRow(1).BuyBtn));
    confirmBuy();
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 1000 - price);
    EXPECT_EQ(prefInt(assaultKey(1)), 1);
    EXPECT_FALSE(loadout().Assaultweapons[1].isLock);
    EXPECT_FALSE(shown(storeRow(1).BuyBtn));
    EXPECT_TRUE(shown(storeRow(1).Equipedbtn));
    EXPECT_EQ(textOf(storeRow(1).Equipedbtn), "Equip");
    // Still the first weapon: a purchase unlocks, and equipping takes the separate press below.
    EXPECT_EQ(GlobalValue::TempAssaultWeapon(), 0);
    // A lower balance is expected on the label without a wait, unlike a gain, which counts up over
    // time.
    EXPECT_EQ(menu().Daimonds[0]->text, std::to_string(1000 - price));
    // Its new equip button equips it; every other row then reads Equip.
    ASSERT_TRUE(press(storeRow(1).Equipedbtn));
    EXPECT_EQ(GlobalValue::TempAssaultWeapon(), 1);
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), 1);
    for (size_t i = 0; i < store().destroybtn.size(); ++i)
        if (!loadout().Assaultweapons[i].isLock) {
            // Locked rows are left out because they show a price. Among the owned ones, only the
            // weapon just equipped may read "Equiped".
            EXPECT_EQ(textOf(storeRow(i).Equipedbtn), i == 1 ? "Equiped" : "Equip") << i;
        }
    // The loadout now opens on it.
    menu().LoadoutWeaponBtn();
    EXPECT_EQ(loadout().weaponname->text, loadout().Assaultweapons[1].WeaponName);
}

TEST_F(Store, BuyingFromTheDetailViewShowsOwnedAndBackReturnsToTheAssaultPage) {
    returningPlayer(1000);
    // Opens the detail view of weapon 2 straight from the menu, so no page has been listed and the
    // store holds one model and no rows.
    menu().SubStoreWeapons(2);
    EXPECT_TRUE(store().isSubStore);
    EXPECT_TRUE(shown(store().SubStorepanel));
    EXPECT_TRUE(store().destroybtn.empty());
    ASSERT_EQ(store().destroywepon.size(), 1u);
    EXPECT_FLOAT_EQ(store().destroywepon[0]->transform().localScale().x, 0.7f);
    auto& w = loadout().Assaultweapons[2];
    EXPECT_EQ(store().Weaponname->text, w.WeaponName);
    EXPECT_EQ(store().damagetext->text, sortie::widgets::floatText(w.Damage));
    EXPECT_FLOAT_EQ(store().firerateslider->value(), w.FireRate);
    EXPECT_EQ(textOf(store().BUyByCoinBtn), std::to_string(w.Price));
    ASSERT_TRUE(press(store().BUyByCoinBtn));
    confirmBuy();
    EXPECT_FALSE(shown(store().BUyByCoinBtn));
    EXPECT_TRUE(shown(store().ownedBtn));
    // The weapon is owned now, yet the first one stays equipped, just as when buying from the
    // list.
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), 0);
    ASSERT_TRUE(press("Dialogs/StoreDetail/Card/Back"));
    EXPECT_FALSE(shown(store().SubStorepanel));
    EXPECT_TRUE(store().isAssault);
    // Back has to build the page anew, since the detail view was entered without any rows.
    ASSERT_EQ(store().destroybtn.size(), loadout().Assaultweapons.size());
    EXPECT_TRUE(shown(storeRow(2).Equipedbtn));
    // The sniper detail view keeps its own scale.
    store().SniperBtn();
    ASSERT_TRUE(press(storeRow(0).MainButton));
    // at() throws on an empty list, so a detail view without its model fails the test instead of
    // reading out of range.
    EXPECT_FLOAT_EQ(store().destroywepon.at(0)->transform().localScale().x, 0.5f);
    // The sniper view's 0.5 must not be written into this shared value, or the next assault model
    // would come out too small.
    EXPECT_FLOAT_EQ(store().scaleChange.x, 0.7f);
}

TEST_F(Store, OwnedSniperWeaponsComeBackAndTheirEquipButtonEquipsThem) {
    // Ownership is restored from the keys when the menu opens, so the key has to be stored before
    // that.
    setPref(sniperKey(2), 1);
    openStore(500);
    EXPECT_FALSE(loadout().Sniperweapons[2].isLock);
    EXPECT_TRUE(loadout().Sniperweapons[1].isLock);
    store().SniperBtn();
    // The tab of the page shown is the one lit.
    for (size_t i = 0; i < store().SelectedImage.size(); ++i) EXPECT_EQ(shown(store().SelectedImage[i]), i == 1) << i;
    EXPECT_FALSE(shown(storeRow(2).BuyBtn));
    // The first sniper weapon is equipped from the start, as seeded by the first run.
    EXPECT_EQ(textOf(storeRow(0).Equipedbtn), "Equiped");
    EXPECT_EQ(textOf(storeRow(2).Equipedbtn), "Equip");
    ASSERT_TRUE(press(storeRow(2).Equipedbtn));
    EXPECT_EQ(GlobalValue::SniperPlayerWeapon(), loadout().Sniperweapons[2].WeaponID);
    EXPECT_EQ(textOf(storeRow(2).Equipedbtn), "Equiped");
    EXPECT_EQ(textOf(storeRow(0).Equipedbtn), "Equip");
    // Assault and sniper choices are stored apart, so equipping a sniper weapon leaves the assault
    // one at 0.
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), 0);
    // Buying a sniper weapon keeps it after a restart.
    GlobalValue::TotalDaimonds(5000);
    store().Confirm(1, Panels::Sniper);
    confirmBuy();
    EXPECT_EQ(prefInt(sniperKey(1)), 1);
    // The restart drops the lock state held in memory; what comes back can only be read from the
    // key.
    relaunch();
    EXPECT_FALSE(loadout().Sniperweapons[1].isLock);
}

TEST_F(Store, PacksAddTheirCountForDiamondsAndRefuseSilently) {
    openStore(0);
    store().GrenadeBtn();
    EXPECT_TRUE(shown(store().GrenadeText));
    EXPECT_FALSE(shown(store().healthText));
    EXPECT_TRUE(shown(store().SelectedImage[2]));
    ASSERT_EQ(store().destroybtn.size(), store().Grenade.size());
    auto& pack = store().Grenade[1];
    struct Case {
        int balance;
        int grenadesAfter;
        int balanceAfter;
    };
    // One diamond short buys nothing and leaves the balance alone; the exact price buys one pack
    // and leaves 0; twice the price still buys a single pack and leaves one price over.
    for (Case c : {Case{pack.Price - 1, 0, pack.Price - 1}, Case{pack.Price, pack.NoOfItem, 0},
                   Case{2 * pack.Price, 2 * pack.NoOfItem, pack.Price}}) {
        GlobalValue::TotalDaimonds(c.balance);
        // The third case starts with one pack in stock and so must end with two, which shows that
        // a purchase adds to the stock and does not replace it. The other two start from 0.
        GlobalValue::TotalGernades(c.grenadesAfter == 2 * pack.NoOfItem ? pack.NoOfItem : 0);
        ASSERT_TRUE(press(store().destroybtn[1]));
        confirmBuy();
        EXPECT_EQ(GlobalValue::TotalGernades(), c.grenadesAfter) << c.balance;
        EXPECT_EQ(GlobalValue::TotalDaimonds(), c.balanceAfter) << c.balance;
        EXPECT_FALSE(shown(store().Conformpanel));
        // Unlike weapons, packs give no shortage message: the confirmation closes and nothing else
        // is shown.
        EXPECT_FALSE(shown(menu().MsgPanel));
        // The stock label has to follow the purchase while the page stays open.
        EXPECT_EQ(textOf(store().GrenadeText), std::to_string(GlobalValue::TotalGernades()));
    }
    // Health packs show their logo and add to the health stock.
    GlobalValue::TotalDaimonds(1000);
    store().HealthBtn();
    EXPECT_TRUE(shown(store().healthText));
    auto* row = store().destroybtn[0]->getComponent<sortie::StoreGeneralBtnScript>();
    EXPECT_EQ(row->pricelogo->sprite, store().Health[0].CurrenyLogo);
    EXPECT_EQ(row->NoofItem->text, std::to_string(store().Health[0].NoOfItem));
    ASSERT_TRUE(press(store().destroybtn[0]));
    confirmBuy();
    EXPECT_EQ(GlobalValue::TotalHealth(), store().Health[0].NoOfItem);
    // A page code that sells nothing leaves the panel up and the confirm button as it was.
    store().CloseConform();
    // Counts the actions on the yes button, so that a page with nothing to sell can be shown to
    // add or remove none.
    size_t actions = store().yesBuy->getComponent<engine::Button>()->onClick.count();
    store().Confirm(0, Panels::Bullets);
    EXPECT_TRUE(shown(store().Conformpanel));
    EXPECT_EQ(store().yesBuy->getComponent<engine::Button>()->onClick.count(), actions);
}

TEST_F(Store, RewardRowsStartTheOfferOfTheirList) {
    openStore(100);
    // Keeps the video prepared so far, to compare with the one found after the page opens.
    auto before = ads().rewardedVideoAd;
    menu().StoreRewards();
    EXPECT_NE(ads().rewardedVideoAd, before);  // every opening prepares a video again
    ASSERT_EQ(store().destroybtn.size(), store().Rewards.size());
    // The cases below press rows 0 to 3, so four offers are the least the list may hold.
    ASSERT_GE(store().Rewards.size(), 4u);
    for (size_t i = 0; i < store().Rewards.size(); ++i) {
        auto* row = store().destroybtn[i]->getComponent<sortie::StoreGeneralBtnScript>();
        // The leading spaces belong to the label and are compared too.
        EXPECT_EQ(row->ItemPrice->text, "      Watch Video");
        EXPECT_EQ(row->ItemDiscount->text, "");
    }
    // Neither network has a video to give, so the presses below test which offer is picked and not
    // the playing of an ad.
    nets().setMode(adnet::Network::Video, adnet::OfflineMode::NoFill);
    nets().setMode(adnet::Network::Primary, adnet::OfflineMode::NoFill);
    struct Case {
        size_t row;
        bool health, grenade, diamonds, coins;
    };
    // Groups in authored order: health packs, grenades, diamonds, coins.
    for (Case c : {Case{0, true, false, false, false}, Case{1, false, true, false, false},
                   Case{2, false, false, true, false}, Case{3, false, false, false, true}}) {
        // The rows are pressed one after another without a reset, so all four flags are checked
        // each time: the flag of the previous offer has to be cleared when the next one is set.
        ASSERT_TRUE(press(store().destroybtn[c.row]));
        EXPECT_EQ(ads().ishealth, c.health) << c.row;
        EXPECT_EQ(ads().isGrenade, c.grenade) << c.row;
        EXPECT_EQ(ads().isDaimond, c.diamonds) << c.row;
        EXPECT_EQ(ads().isCoins, c.coins) << c.row;
    }
}

}  // namespace
