// The card catalogue "卡一覽": every listed catalogue entry as a card in six
// categories. An overview shows the categories with their seen counts and
// the collection rate; a category shows its cards eight to a page; a seen
// card opens its detail dialog.
#pragma once

#include "engine/controls.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCanvasWindow;
class CPictureWindow;
class CSpriteButton;
class CTextButton;

constexpr int kCardCategories = 6;
constexpr int kCardCellCount = 8;
constexpr int kCardNoEntry = 1118;

// The catalogue ids by category, with the seen counts, built for one run.
struct CardCatalogueLists {
    std::array<std::vector<int>, kCardCategories> ids;
    std::array<int, kCardCategories> seen{};
    int Total() const;
    int TotalSeen() const;
};

// Fills the lists from the listed entries and the system file's seen marks;
// the persons come first by reading order when seen, the others in id order.
void BuildCardCatalogueLists(CardCatalogueLists& lists);
// The collection rate in tenths of a percent (0 with no entries).
uint32_t CardCollectionRate(const CardCatalogueLists& lists);
// The rate line as printed: "蒐集率" and the rate with one decimal, then the
// full-width percent sign, in Big5.
std::string CardRateText(uint32_t tenths);

struct CWindowPair {
    CWindow* first = nullptr;
    CWindow* second = nullptr;
    void SetVisible(int flag);
    int bIsShown() const;
    void SetSecondOpacity(uint8_t value);
    void Destroy();
};

class CCardCell {
public:
    void Create(const CPoint& at, int titleFlag);
    void SetPos(const CPoint& at);
    void SetVisible(int flag);
    void ShowCategory(int k, int seen, int total);
    void ShowCard(int id, int number);
    void Destroy();

    CPictureWindow* picture = nullptr;
    CCanvasWindow* label = nullptr;
    int titleFlag = 0;
    int shownId = kCardNoEntry;  // the card shown (kCardNoEntry: none)
    int number = 0;
};

struct CCardPageHeader {
    void Create(int n, int seen, int total, CNode* parent);
    void SetPage(int p);
    void SetVisible(int flag);
    void Destroy();

    CPictureWindow* background = nullptr;
    CCanvasWindow* pageLabel = nullptr;
    CCanvasWindow* countLabel = nullptr;
    int page = 0;
    int pageCount = 0;
};

class CCardCatalogueWindow : public CContainer {
public:
    static constexpr uint32_t kContainerCommand = 0xF0000;
    static constexpr uint32_t kPrevious = 0xF1000, kNext = 0xF2000, kReturn = 0xF3000;
    static constexpr uint32_t kTab = 0xF5000, kCell = 0xF5006;

    CCardCatalogueWindow(CardCatalogueLists* lists, int titleFlag) : m_lists(lists), m_titleFlag(titleFlag) {}
    ~CCardCatalogueWindow() override;

    int Attach() override;
    int Detach() override;
    void OnTimer() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create();
    void OpenCategory(int n);
    void ShowOverview();
    void ShowPage(int page);
    int CellAt(const CPoint& p) const;
    int TabAt(const CPoint& p) const;

    int View() const { return m_view; }
    int Page() const;
    int PageCount() const;
    const CCardCell& Cell(int k) const { return m_cells[k]; }
    CPictureWindow* Tab(int k) const { return m_tabs[k]; }
    CSpriteButton* PreviousArrow() const { return m_previous; }
    CSpriteButton* NextArrow() const { return m_next; }
    int Hovered() const { return m_hovered; }
    const CWindowPair& Highlight() const { return m_highlight; }
    const CWindowPair& Rate() const { return m_rate; }
    // Cards whose detail opened in this process (for tests).
    static int DetailsOpened();

private:
    void CreateCollectionRate();
    void MoveHighlight(int k);
    void SetHighlightPressed(int pressed);
    void OpenDetail(int k);
    // Follows the mouse while the left button is down; the release point.
    CPoint TrackPress(CPoint at);

    CardCatalogueLists* m_lists;
    int m_titleFlag;
    int m_view = 0;
    CWindowPair m_rate;
    std::array<CPictureWindow*, kCardCategories> m_tabs{};
    std::array<CCanvasWindow*, kCardCategories> m_tabLabels{};
    std::array<CCardPageHeader*, kCardCategories> m_headers{};
    std::array<CCardCell, kCardCellCount> m_cells{};
    CWindowPair m_highlight;
    CSpriteButton* m_previous = nullptr;
    CSpriteButton* m_next = nullptr;
    CTextButton* m_return = nullptr;
    int m_hovered = -1;
    int m_scenarioCount = 0;
    bool m_built = false;
};

// The whole catalogue, modal: 1 from the title menu, 0 from the system menu.
// Called inside a screen update the caller opened, which it ends once it is
// shown; it returns with one update open, which the caller ends after
// bringing in its own picture.
void RunCardCatalogue(int titleFlag);
// The detail dialog of one card, centred, modal until closed.
void ShowCardDetail(int id, uint32_t z, int scenarioCount, int titleFlag);
