/*
 * Runs a visit to a town's inn: who is there, what they tell, the nights slept and paid for, and
 * the courting of a townswoman up to the wedding. Enter picks the persons and their news
 * beforehand, and TalkTo later only reads those picks. Run greets the guest, tries a town job and
 * otherwise offers a bed before the free part of the visit. A stay may end in an invitation where
 * gifts raise intimacy, and at 100 a talk with the townswoman can lead to a proposal. The id 1101
 * in m_townswoman and m_townTopicPerson means nobody.
 */
#include "facilities/inn.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "facilities/tavern.h"
#include "info/info_screens.h"
#include "persons/daily_rand.h"
#include "persons/interaction_talk.h"
#include "persons/interaction_tools.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "ui/popup_menu.h"
#include "app/frame.h"
#include "world/calendar.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/traveller_table.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t kInnTalkZ = 1792;
constexpr uint32_t kWeddingPicture = 98350;
constexpr int kWeddingMusic = 27;

COfficer& InnHero() { return GetProtagonist(); }
CProtagonist& InnState() { return GetProtagonistTable(); }
CPerson& InnPerson(int id) { return GetAnyPersonById(id); }
int Health() { return InnState().GetHealth(); }
uint32_t GiftableScore(CItem& item) { return IsItemGiftable(&item) ? 1u : 0u; }

}  // namespace

// A night restores 4, and adding 3 before the division rounds up: health 93 gives 10 / 4 = 2
// nights for the 7 missing, 98 gives 1, and 100 gives 0.
int nNightsToRecover(int health) { return std::max(103 - health, 0) / 4; }
// Months have 30 days; on the 30th the result is 0, which OfferStay treats as no stay.
int nNightsToMonthEnd(int day) { return 30 - day; }

// Centred across, but set a little above the middle: a 400 x 300 picture goes to x 200 and y 135,
// where the exact middle would be 150.
CPoint WeddingPictureOrigin(int w, int h) { return CPoint{(800 - w) / 2, (600 - h) * 9 / 20}; }

int IsProtagonistWoman() { return InnHero().GetBaseBit6() ? 1 : 0; }

// His giftable items (no travel pass, no medicine), not what he wears unless
// it is a stock item he holds more than one of.
std::vector<uint32_t> ListGiftItems() {
    // Sized for the whole item table, so the list fits however many items qualify; only the first
    // `total` entries are used.
    uint32_t all[ITEM_COUNT];
    constexpr uint32_t kOwnItemsButWorn = (1u << 31) | (1u << 20);
    const int total = QueryItems(all, 0, kOwnItemsButWorn, GiftableScore, PERSON_NONE);
    return std::vector<uint32_t>(all, all + total);
}

// Goods below grade 5 are held by count and lose one piece; from grade 5 the item itself leaves
// its owner.
void ConsumeGiftItem(int item) {
    CItem& it = GetItemById(item);
    if (it.GetGrade() < 5) it.ReduceCount(1);
    else it.ClearOwner();
}

void ShowWeddingPicture(int bride) {
    CUiManager* ui = GetUiManager();
    CScreenBuffer* sb = GetScreenBuffer();
    // Set before the screen test, so the wedding is recorded even when there is no picture to
    // show.
    g_SystemFile.SetExtraFlag(45, 1);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(bride), 1);
    // Without a user interface or screen the wedding is only narrated.
    if (!ui || !sb) {
        InteractionTalk().Narrate(9143);
        InteractionTalk().Close();
        return;
    }
    CPictureWindow* window = nullptr;
    {
        // This scope closes before the narration, so that the finished picture is up when the text
        // begins.
        CUpdateScope update;
        window = new CPictureWindow;
        window->CreateSurface(CPoint{0, 0}, 1776, kFormat555, CSize{800, 600}, nullptr, nullptr, nullptr, nullptr, 0,
                              0);
        window->Attach();
        CSurface* s = window->OwnedSurface();
        // The current page is copied in first, so the scene and not an empty surface surrounds the
        // picture, and still stands there if the image fails to load.
        CopyScreenPage(s, static_cast<int>(sb->currentPage), 128);
        CSurface picture;
        if (g_ImageLibrary.LoadImageCopy(&picture, kWeddingPicture)) {
            // Without this, pixels of the key colour would be left out and the background would
            // show through them.
            picture.ClearColourKey();
            const CPoint at = WeddingPictureOrigin(picture.width, picture.height);
            const CRect dest{at.x, at.y, picture.width, picture.height};
            s->Blit(&picture, &dest, nullptr, 255);
            picture.Free();
        }
        s->SetDirty(1);
    }
    InteractionTalk().Narrate(9143);
    InteractionTalk().Close();
    CUpdateScope update;
    // The window was made with new in this function and is handed to nobody who frees it, so it
    // must be detached and then deleted here.
    window->Detach();
    delete window;
}

// ------------------------------------------------------------------- scene

CInnScene::CInnScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CInnScene::Leave(int withModalClose) {
    if (withModalClose) g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// PickRumouredPerson has to run before PickTownTopic, whose last fallback speaks of the person it
// found. The old list of persons is cleared before anybody is added.
void CInnScene::Enter() {
    if (m_place >= FIRST_TOWN && m_place < FIRST_MOUNTAIN_FORT) {
        PickInformantTopic();
        PickRumouredPerson();
        GetWorld().ClearPresentPersons();
        GetWorld().AddPresentPerson(kKeeper);
        if (m_informantSubject != kNone) GetWorld().AddPresentPerson(kInformant);
        const int spouse = GetOfficerById(Me()).GetSpouseId();
        // The first of ids 1047 to 1056 who lives in this town is taken, and the loop then stops;
        // the hero's own spouse is passed over.
        for (int id = 1047; id <= 1056 && m_townswoman == 1101; ++id)
            if (InnPerson(id).GetHomePlaceId() == m_place && id != spouse) m_townswoman = id;
        // A townswoman takes the place of the guest with the town's news, so only one of the two
        // is ever in the room.
        if (m_townswoman != 1101) {
            GetWorld().AddPresentPerson(m_townswoman);
            m_townTopicPerson = 1101;
        } else {
            // Either 1067 or 1068 tells the news, and only 1067 (r = 0) may bring topic 0. With no
            // topic left neither appears.
            const int r = Rand(2);
            PickTownTopic(r == 0);
            if (m_townTopic != kNone) GetWorld().AddPresentPerson(r == 0 ? 1067 : 1068);
        }
        Open(6, 1);
    }
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CInnScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kInnTalkZ);
        if (m_greeting) {
            Says(kKeeper, 9115);
            // A town job that was played ends the visit, so no bed is offered after it.
            if (CheckTownJobs()) {
                Leave(1);
            } else {
                // The discount is settled before OfferStay quotes a price: fame of 40 earns it,
                // but a purse below 2 loses it again.
                if (InnHero().GetFame() >= 40) {
                    m_discount = 1;
                    if (GetProtagonistGold() < 2) m_discount = 0;
                    else Says(kKeeper, 8197);
                }
                OfferStay();
            }
        }
        InteractionTalk().Close();
    }
    // Tested a second time because the job or the days slept above may have ended the scene.
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

void CInnScene::TalkTo(CPerson& person) {
    // The id is kept from the start because a talk may remove the person, as a wedding does, and
    // the dismissal below still needs it.
    const int id = person.GetId();
    g_MessageWindow.Begin(kInnTalkZ);
    if (id == kKeeper) OfferStay();
    else if (id == 1067 || id == 1068) TellTownTopic(id);
    else if (id == kInformant) TellInformantTopic();
    else if (id == m_townswoman && id >= 1047 && id <= 1056) TalkToTownswoman();
    InteractionTalk().Close();
    DismissVisitor(id);
    RefreshPersons();
}

// ------------------------------------------------------------------ staying

void CInnScene::OfferStay() {
    // Turning away a purse below one night's price guarantees that gold / p further down is at
    // least 1.
    const int p = nNightPrice();
    const int gold = GetProtagonistGold();
    if (gold < p) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 0);
        Says(kKeeper, 9117);
        return;
    }
    int recover = 0;
    // -1 means that nothing is agreed yet and leads to the menu; 0 later means that the guest
    // chose no stay.
    int n = -1;
    if (Health() < 100) {
        recover = 1;
        int r = nNightsToRecover(Health());
        g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
        Says(kKeeper, 9118);
        int question = 9119;
        // At health 80 recovery takes 5 nights. At a price of 20 that is 100, but a purse of 70
        // pays for only 3, so the shorter stay is offered with question 8196.
        if (gold >= r * p) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r * p), 1);
        } else {
            r = gold / p;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r), 1);
            question = 8196;
        }
        // A no leaves n at -1, so the guest can still choose another length from the menu.
        if (Asks(kKeeper, static_cast<MessageId>(question))) n = r;
    }
    if (n < 0) {
        n = ChooseStayLength();
        // Bit 0x8000 marks the menu's recovery row. It must be taken off before n is multiplied by
        // the price.
        if (n > 0 && (n & 0x8000)) {
            recover = 1;
            n &= 0x7FFF;
        }
        // The recovery and month-end rows ignore the purse, so their length is cut here to what it
        // pays for, and only with the guest's consent.
        if (n > 0 && GetProtagonistGold() < n * p) {
            n = GetProtagonistGold() / p;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 1);
            if (!Asks(kKeeper, 8196)) {
                Says(kKeeper, 9121);
                return;
            }
        }
    }
    // Reached by backing out of the menu or the number entry, and by asking for the month's end on
    // its last day.
    if (n <= 0) {
        Says(kKeeper, 9121);
        return;
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    Says(kKeeper, 9122);
    Stay(n, recover);
}

int CInnScene::ChooseStayLength() {
    static const char* const kLabels[3] = {Big5C("指定日數"), Big5C("恢復體力"), Big5C("直到下個月")};
    const int p = nNightPrice();
    // The same flags serve for showing and enabling, so a guest at full health does not see the
    // recovery row.
    uint32_t shown[3] = {1, Health() < 100 ? 1u : 0u, 1};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 3, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 0);
    switch (InteractionTalk().AskMenu(&menu, kKeeper, 9120, Me())) {
    case 0: {
        InteractionTalk().Close();
        // At most 100 nights, or fewer if the purse is short: 70 gold at 20 a night allows 3.
        const int most = std::min(GetProtagonistGold() / p, 100);
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, Big5C("要住宿幾天呢？\n（1～%d）"), most);
        const int n = InteractionTalk().AskAmount(1, std::max(most, 1), Big5C("日"), prompt);
        // A cancelled entry becomes 0, so no negative number reaches the test of the 0x8000 bit.
        return n < 0 ? 0 : n;
    }
    case 1: return nNightsToRecover(Health()) | 0x8000;
    case 2: return nNightsToMonthEnd(GetDay());
    default: return 0;
    }
}

void CInnScene::Stay(int n, int recover) {
    const int p = nNightPrice();
    m_nightsPaid = 0;
    // An ill guest takes his medicine first and his health is then read again; a recovery stay can
    // become shorter by this but never longer.
    if (InnHero().bIsIll()) {
        TakeMedicine();
        if (recover) n = std::min(n, nNightsToRecover(Health()));
    }
    InteractionTalk().Close();
    // Bit 0 is held for the length of the stay and cleared at the end, leaving the other bits as
    // they were.
    g_MessageWindow.stopTimerFlags |= 1;
    CPicturePopup popup;
    // With no screen the days still pass and are paid for; only the picture is left out.
    const bool screen = GetUiManager() && GetScreenBuffer();
    if (screen) {
        CUpdateScope update;
        popup.Open();
    }
    g_GameSound.PlaySE(1, 0, 7, 1);
    // The mark has to be taken back after the last night, so nothing between here and there may
    // return early.
    GetProtagonistTable().SetRestingMark(1);
    // The first night uses up only the rest of the day: in quarter 3 one step passes, in quarter 1
    // three. It is slept and paid for outside the loop, whatever n has become.
    AdvanceTimeSteps(4 - GetQuarter());
    AddProtagonistHealth(4);
    PayGold(p);
    ++m_nightsPaid;
    if (screen) popup.Animate();
    // The first night is already done, so a stay of 5 takes 4 rounds here. An event that ends the
    // scene also ends the stay.
    for (int i = 0; i < n - 1 && bIsActive(); ++i) {
        g_App.bPumpMessage();
        if (bAnyInput()) {
            // The press that interrupted the stay must be released and flushed, or it could answer
            // the question that follows.
            WaitInputReleased();
            if (GetUiManager()) GetUiManager()->FlushInput();
            // A yes leaves before the next day passes, so that night is neither slept nor charged.
            if (InteractionTalk().AskYesNoText(14036)) break;
            InteractionTalk().Close();
        }
        if (screen) popup.Animate();
        PassDays(1);
        if (Health() < 100) ChangeProtagonistHealth(4);
        PayGold(p);
        ++m_nightsPaid;
        // The round with i = 2 is the fourth night, so journeys are ended once, and only in stays
        // of at least four nights.
        if (i == 2) GetTravellerTable().EndAllJourneys();
    }
    if (screen) {
        CUpdateScope update;
        popup.ReleasePicture();
    }
    GetProtagonistTable().SetRestingMark(0);
    g_GameSound.StopSE(7, 0);
    g_MessageWindow.stopTimerFlags &= static_cast<uint8_t>(~1u);
    g_MessageWindow.Begin(kInnTalkZ);
    // After a stay that ended the scene nobody is left to talk to, so the invitation is skipped.
    if (bIsActive()) InviteAfterStay();
}

void CInnScene::InviteAfterStay() {
    if (m_townswoman != 1101 && InnPerson(m_townswoman).GetIntimacy() > 0) {
        Says(m_townswoman, 9123);
        if (Court()) Says(m_townswoman, 9126);
        return;
    }
    Says(kKeeper, 9127);
}

// ------------------------------------------------------------------ courting

int CInnScene::Court() {
    // Returns 0, the same as after a gift, so that no line about a missing gift follows.
    if (IsProtagonistWoman()) return 0;
    const std::vector<uint32_t> gifts = ListGiftItems();
    static const char* const kLabels[3] = {Big5C("送對方禮物"), Big5C("眉目傳情"), Big5C("什麼都不做")};
    uint32_t shown[3] = {gifts.empty() ? 0u : 1u, 1, 1};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 3, 88, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    // Any answer but the gift row ends the courting with 1, including backing out of the menu.
    if (InteractionTalk().RunMenu(&menu) != 0) return 1;
    InteractionTalk().Close();
    // The gifts by kind and count.
    const int item = InteractionTalk().ChooseItemShowing(gifts.data(), static_cast<int>(gifts.size()), 18);
    if (item < 0 || item >= ITEM_COUNT) return 1;
    const int w = m_townswoman;
    ISay(8194, w);
    CItem& it = GetItemById(item);
    const int c = it.GetCategory();
    // Categories 4 and 5 please her: grade 3 adds 30 to the intimacy. Any other gift of grade 3
    // adds 1, and one of grade 1 adds nothing.
    if (c == 4 || c == 5) {
        Says(w, 9124);
        InnPerson(w).AddIntimacy(it.GetGrade() * 10);
    } else {
        Says(w, 9125);
        InnPerson(w).AddIntimacy(it.GetGrade() / 2);
    }
    // Given away only after category and grade have been read from the item.
    ConsumeGiftItem(item);
    return 0;
}

void CInnScene::TalkToTownswoman() {
    CPerson& w = InnPerson(m_townswoman);
    // The first talk only makes the acquaintance; a proposal has to wait for a later one.
    if (!w.bIsAcquainted()) {
        Says(m_townswoman, 9132);
        w.MeetProtagonist();
        RefreshPersons();
        return;
    }
    Says(m_townswoman, 9133);
    // A proposal needs a man without a spouse and an intimacy of exactly 100.
    if (bIsAnyPersonId(GetOfficerById(Me()).GetSpouseId()) || IsProtagonistWoman() || w.GetIntimacy() != 100) return;
    // 0 means that he drew back in one of the two menus. A refused gift returns 1, because she has
    // already answered it.
    if (!Propose()) Says(m_townswoman, 9139);
}

void CInnScene::RestoreMusic(int previous) {
    // A negative id means that there was no earlier tune to return to, so the music just stops.
    if (previous < 0) g_GameSound.StopBGM(1000);
    else g_GameSound.SwitchBGM(previous, 1, 1000);
}

int CInnScene::Propose() {
    const int w = m_townswoman;
    // The earlier tune is kept here, and every way out below must hand it to RestoreMusic, or the
    // wedding music would play on.
    const int previous = g_GameSound.SwitchBGM(kWeddingMusic, 1, 1000);
    const std::vector<uint32_t> gifts = ListGiftItems();
    const char* labels[3] = {Big5C("求婚"), Big5C("糟了，沒東西可以送…"), Big5C("還是算了")};
    // The first two rows exclude each other: with gifts he can propose, without them he can only
    // admit that he has none.
    uint32_t shown[3] = {gifts.empty() ? 0u : 1u, gifts.empty() ? 1u : 0u, 1};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 3, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    if (InteractionTalk().AskMenu(&menu, w, 9134, Me()) != 0) {
        RestoreMusic(previous);
        return 0;
    }
    // The second menu differs only in its first row, which is why the labels are not static here
    // and the description is built again.
    labels[0] = Big5C("什麼都不說就送禮給對方");
    InitMenuDesc(&menu, labels, 3, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    if (InteractionTalk().RunMenu(&menu) != 0) {
        RestoreMusic(previous);
        return 0;
    }
    InteractionTalk().Close();
    // The proposal's gift is chosen seeing kind, grade, price and count.
    const int item = InteractionTalk().ChooseItemShowing(gifts.data(), static_cast<int>(gifts.size()), 30);
    g_MessageWindow.Begin(kInnTalkZ);
    if (item < 0 || item >= ITEM_COUNT) {
        RestoreMusic(previous);
        return 1;
    }
    CItem& it = GetItemById(item);
    const int c = it.GetCategory();
    // She accepts only category 4 or 5 of grade 5 or higher. A lesser gift is used up all the
    // same.
    if ((c != 4 && c != 5) || it.GetGrade() < 5) {
        Says(w, 9138);
        ConsumeGiftItem(item);
        RestoreMusic(previous);
        return 1;
    }
    Says(w, 9135);
    Says(w, 9136);
    static const char* const kAnswers[3] = {Big5C("沈默地點頭"), Big5C("眉目傳情"), Big5C("搔頭以表示不好意思之情")};
    MenuDesc answer;
    InitMenuDesc(&answer, kAnswers, 3, 91, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    // The answer is not read; all three rows lead to the wedding.
    InteractionTalk().RunMenu(&answer);
    Says(w, 9137);
    InteractionTalk().Close();
    // An accepted gift has at least grade 5, so clearing the owner matches what ConsumeGiftItem
    // would do.
    it.ClearOwner();
    ShowWeddingPicture(w);
    // With her home moved she no longer turns up as this town's townswoman; should his home be
    // this very town, the spouse test in Enter keeps her out.
    InnPerson(w).SetHomePlace(InnHero().GetHomePlaceId());
    GetOfficerById(Me()).SetSpouse(w);
    GetWorld().RemovePresentPerson(w);
    RemovePerson(w);
    // Cleared so that neither TalkTo nor the invitation after a later stay addresses her in this
    // visit.
    m_townswoman = 1101;
    RestoreMusic(previous);
    return 1;
}

// Returns 1 only when a job was played. The question is put only to a hero who holds job 139 or
// 132, and a no falls through to the ordinary greeting.
int CInnScene::CheckTownJobs() {
    if (!IsTownJobPlace(m_place)) return 0;
    static const TownJobScript kPeddlers = {5109,
                                            kKeeper,
                                            1106,
                                            {{kKeeper, 5110, -1}, {-1, 5111, kKeeper}, {0, 0, 0}},
                                            0,
                                            {{1059, 5112, -1}, {kInformant, 5113, -1}, {-1, 5114, 1065}},
                                            5066,
                                            0,
                                            {{kKeeper, 5115, -1}, {-1, 5111, kKeeper}},
                                            0,
                                            5116,
                                            kKeeper};
    static const TownJobScript kFieldMusic = {5118,
                                              kKeeper,
                                              1114,
                                              {{kKeeper, 5119, -1}, {-1, 5120, kKeeper}, {0, 0, 0}},
                                              0,
                                              {{1066, 5121, -1}, {1065, 5122, -1}, {-1, 5123, 1065}},
                                              5066,
                                              0,
                                              {{kKeeper, 5124, -1}, {-1, 5120, kKeeper}},
                                              0,
                                              5125,
                                              kKeeper};
    const int job = InnHero().GetJobType();
    if (job == 139 && InteractionTalk().AskYesNo(Me(), 5108, Me())) {
        RunTownJob(m_place, kPeddlers);
        return 1;
    }
    if (job == 132 && InteractionTalk().AskYesNo(Me(), 5117, Me())) {
        RunTownJob(m_place, kFieldMusic);
        return 1;
    }
    return 0;
}

// ------------------------------------------------------------------- news

void CInnScene::PickInformantTopic() {
    // The day picks the topic and its row in the table lists the fallbacks, ended by -1. On day 14
    // the row is 2: a castle first and, if none fits, a town's rice price.
    const int t = GetDay() % 6;
    m_informantTopic = t;
    m_informantSubject = kNone;
    static const int kOrder[6][5] = {{0, 1, 3, 2, 4},   {1, 3, 2, 4, -1},    {2, 4, -1, -1, -1},
                                     {3, 2, 4, -1, -1}, {4, -1, -1, -1, -1}, {5, -1, -1, -1, -1}};
    const int me = Me();
    const int province = GetPlaceById(m_place).GetProvince();
    // Stops at the first topic with a candidate. If none has one the subject stays kNone and Enter
    // leaves the informant out.
    for (int step = 0; step < 5 && m_informantSubject == kNone; ++step) {
        const int topic = kOrder[t][step];
        if (topic < 0) break;
        if (t < 4) m_informantTopic = topic;
        std::vector<int> list;
        switch (topic) {
        case 0:
            for (int id = 0; id < 1000; ++id) {
                CPerson& p = InnPerson(id);
                if (id != me && p.bExists() && p.bHasAttackExperience() && !p.IsClassInUpperSet()) list.push_back(id);
            }
            break;
        case 1:
            // The hero stands in the list only to make it non-empty; the telling is about
            // catalogue entry 1114 and does not use the subject.
            if (!InnState().IsFlag54Set(50) && GetMonth() <= 2 && RandAlt(5) == 2) list.push_back(me);
            break;
        case 2: {
            // The country moves on by one with each day: month 3, day 10 with a year part of 2
            // gives 102, and 102 % 62 = 40.
            const int country = (GetMonth() * 30 + (GetYearIndex() & 3) + GetDay()) % 62;
            const int mine = InnHero().GetFactionId();
            for (int c = 0; c < FIRST_TOWN; ++c) {
                CPlace& castle = GetPlaceById(c);
                if (castle.GetCountryId() != country) continue;
                // Castles of his own faction are no news to him; without a valid faction every
                // castle of the country counts.
                if (bIsValidFactionId(mine) && castle.GetOwnerFactionId() == mine) continue;
                list.push_back(c);
            }
            break;
        }
        case 3:
            for (int id = 0; id < 1000; ++id) {
                CPerson& p = InnPerson(id);
                const int home = p.GetHomePlaceId();
                // The home id is tested before the place is looked up, so a person without a valid
                // home never reaches GetPlaceById.
                if (id != me && p.bExists() && p.HasNoClass() && bIsValidPlaceId(home) && home != m_place &&
                    GetPlaceById(home).GetProvince() == province)
                    list.push_back(id);
            }
            break;
        default: {
            // Topic 4 is about rice and 5 about horses; the fallbacks of the other rows end in
            // rice.
            const bool rice = (t == 5 ? 5 : topic) == 4;
            const int own = GetPlaceById(m_place).GetCountryId();
            std::vector<int> towns;
            for (int id = FIRST_TOWN; id <= 241; ++id) {
                auto& town = static_cast<CTown&>(GetPlaceById(id));
                // The town must lie in another country, and its dealer (facility 3 for rice, 4 for
                // horses) must have an owner id below 1100.
                if (town.GetCountryId() == own || town.GetFacilityOwner(rice ? 3 : 4) >= 1100) continue;
                towns.push_back(id);
            }
            // Sorted by price and cut to five, so the draw falls among the cheapest towns; at
            // equal prices the lower id stays in front.
            std::stable_sort(towns.begin(), towns.end(), [rice](int a, int b) {
                auto& ta = static_cast<CTown&>(GetPlaceById(a));
                auto& tb = static_cast<CTown&>(GetPlaceById(b));
                return (rice ? ta.GetRicePrice() : ta.GetHorsePrice()) <
                       (rice ? tb.GetRicePrice() : tb.GetHorsePrice());
            });
            if (towns.size() > 5) towns.resize(5);
            list = towns;
            break;
        }
        }
        if (!list.empty()) m_informantSubject = list[static_cast<size_t>(DailyRand(static_cast<int>(list.size())))];
    }
}

// Leaves 1101 when no classless person lives here, a value that PickTownTopic rejects for topic 5.
void CInnScene::PickRumouredPerson() {
    std::vector<int> list;
    for (int id = 0; id < 1000; ++id) {
        CPerson& p = InnPerson(id);
        if (id != Me() && p.bExists() && p.HasNoClass() && p.GetHomePlaceId() == m_place) list.push_back(id);
    }
    m_townTopicPerson = list.empty() ? 1101 : list[static_cast<size_t>(DailyRand(static_cast<int>(list.size())))];
}

void CInnScene::PickTownTopic(int flag) {
    const int d = GetDay();
    const int k = static_cast<int>(RandAlt(5));
    auto& town = static_cast<CTown&>(GetPlaceById(m_place));
    // The tests below form a ladder and must stay in this order: topics 0 to 3 fall to 4, then 4
    // falls to 5, and 5 falls to none. Topics 1 to 3 replace m_townTopicPerson only when they
    // succeed, so the rumoured person is still there for 5.
    int topic = d % 6;
    // Topic 0 needs a month from 6 to 8, entry 1115 not yet owned, a draw of 3 and the speaker
    // 1067.
    if (topic == 0 && !(GetMonth() >= 6 && GetMonth() <= 8 && !ProtagonistOwnsCatalogueEntry(1115) && k == 3 && flag))
        topic = 4;
    if (topic == 1) {
        // Facility 19 is asked first and 8 only if its owner is not below 840.
        int owner = town.GetFacilityOwner(19);
        if (owner >= 840) owner = town.GetFacilityOwner(8);
        if (owner >= 0 && owner < 840) m_townTopicPerson = owner;
        else topic = 4;
    }
    if (topic == 2) {
        const int owner = town.GetFacilityOwner(12);
        if (owner < 1100) m_townTopicPerson = owner;
        else topic = 4;
    }
    if (topic == 3) {
        const int owner = town.GetFacilityOwner(14);
        CProtagonist& s = InnState();
        // Topic 3 is kept for a hero with no job, work, calling, upper class, sect or faction of
        // his own, whose bodyguard counter also stands at none.
        const bool free = InnHero().GetJobStatus() == 0 && s.GetWorkStatus() == 0 && s.GetKinshipMode() == 0 &&
                          !InnHero().IsClassInUpperSet() && !IsProtagonistSectMaster() &&
                          GetProtagonistCalling() == 0 && !s.HasOwnFaction() &&
                          s.GetEncounterCounter(3) == CTavernScene::kNoBodyguard;
        if (owner < 1100 && free) m_townTopicPerson = owner;
        else topic = 4;
    }
    // Topic 4 is open only while job 36 or 117 is still unfinished.
    if (topic == 4 && !((InnHero().HasJob(36) || InnHero().HasJob(117)) && !InnHero().bIsJobDone())) topic = 5;
    if (topic == 5 && !(m_townTopicPerson >= 0 && m_townTopicPerson < 1000)) topic = kNone;
    m_townTopic = topic;
}

void CInnScene::TellInformantTopic() {
    const int s = m_informantSubject;
    switch (m_informantTopic) {
    case 0:
        g_MessageText.SetPersonArg(static_cast<uint32_t>(s), 2);
        Says(kInformant, 8182);
        break;
    case 1:
        g_MessageText.SetFaceArg(1114, 1);
        Says(kInformant, 8183);
        // The entry is granted on the first telling; once he owns it he hears the tale alone.
        if (!ProtagonistOwnsCatalogueEntry(1114)) {
            g_MessageText.SetFaceArg(1114, 1);
            ISay(8184, kInformant);
            GrantCatalogueEntry(1114, 1);
        }
        break;
    case 2: {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s), 0);
        Says(kInformant, 9128);
        InteractionTalk().Close();
        CPlace& castle = GetPlaceById(s);
        // The knowledge of the castle is filled in before its window opens, so the window can show
        // it.
        castle.SetIntelFull();
        castle.SetIntelDetail(2, 2);
        ShowPlaceWindow(s, 1280, 0, 1);
        break;
    }
    case 3:
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(InnPerson(s).GetHomePlaceId()), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(s), 2);
        Says(kInformant, 9129);
        break;
    // Serves both price topics, 4 and 5, whose subject is a town and not a person.
    default: {
        if (!bIsValidPlaceId(s)) break;
        auto& town = static_cast<CTown&>(GetPlaceById(s));
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(s), 0);
        if (m_informantTopic == 4) {
            Says(kInformant, 9130);
            town.ResetRicePriceCounter();
        } else {
            Says(kInformant, 9131);
            town.ResetHorsePriceCounter();
        }
        break;
    }
    }
}

void CInnScene::TellTownTopic(int speaker) {
    const int p = m_townTopicPerson;
    switch (m_townTopic) {
    case 0:
        g_MessageText.SetFaceArg(1115, 0);
        Says(speaker, 8188);
        if (!ProtagonistOwnsCatalogueEntry(1115)) {
            g_MessageText.SetFaceArg(1115, 0);
            ISay(8189, speaker);
            GrantCatalogueEntry(1115, 1);
        }
        break;
    case 1: {
        const int sect = InnPerson(p).GetSchool();
        // The sect index is checked before the table is read, as a person may belong to no valid
        // sect.
        const std::string name = bIsValidSectIndex(sect) ? GetMartialSectTable().GetSect(sect).GetNameText() : "";
        g_MessageText.SetStringArg(name.c_str(), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
        Says(speaker, 8190);
        break;
    }
    case 2:
        // The topic admits owners below 1100, but only those below 1060 are named; the rest get a
        // line without a name.
        if (p < 1060) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
            Says(speaker, 8191);
        } else {
            Says(speaker, 8192);
        }
        break;
    case 3: Says(speaker, 8193); break;
    case 4: TellJobInformation(speaker); break;
    case 5:
        g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
        Says(speaker, 9140);
        break;
    default: break;
    }
}
