// The two paged viewers of full-screen pictures: "事件ＣＧ" shows the 70
// event pictures, each unlocked by its extra flag; "特典ＣＧ" shows the 10
// bonus pictures, all open. A page holds six thumbnails with their titles; a
// click shows the picture at full size until the next click.
#pragma once

#include "engine/controls.h"

#include <array>
#include <cstdint>

class CCanvasWindow;
class CPictureWindow;
class CSpriteButton;
class CTextButton;

class CPictureViewer : public CContainer {
public:
    static constexpr uint32_t kPrevious = 256, kNext = 257, kCellFirst = 258, kReturn = 264;
    static constexpr int kCells = 6;

    ~CPictureViewer() override;

    int Attach() override;
    int Detach() override;
    int OnLeftClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    virtual void OnCreate(uint32_t z);
    virtual const char* GetCaption() const;
    virtual int nGetPageCount() const;
    virtual uint32_t nGetThumbnailId(int i) const;
    virtual int nGetPictureCount() const;
    virtual uint32_t nGetPictureId(int i) const;
    virtual const char* GetPictureTitle(int i) const;
    virtual int bApplyUnlock(int i, int cell);

    void Create(uint32_t z, int page);
    void RunLoop();
    void ShowPage(int page);
    void DrawCell(int i, int k);
    void OpenPicture(int i);
    void ClosePicture();

    int Page() const { return m_page; }
    int bIsFullView() const { return m_fullView; }
    int bIsClosed() const { return m_close; }
    CSpriteButton* Cell(int k) const { return m_cells[k]; }
    CPictureWindow* FullPicture() const { return m_full; }
    // The picture shown at full size last (-1 none).
    int OpenedPicture() const { return m_opened; }

protected:
    CSpriteButton* m_cells[kCells] = {};

private:
    CPictureWindow* m_background = nullptr;
    CPictureWindow* m_full = nullptr;
    CCanvasWindow* m_pageLabel = nullptr;
    CSpriteButton* m_next = nullptr;
    CSpriteButton* m_previous = nullptr;
    CTextButton* m_return = nullptr;
    int m_fullView = 0;
    int m_close = 0;
    int m_page = 0;
    int m_opened = -1;
    bool m_built = false;
};

class CBonusPictureViewer : public CPictureViewer {
public:
    void OnCreate(uint32_t z) override;
    const char* GetCaption() const override;
    int nGetPageCount() const override;
    uint32_t nGetThumbnailId(int i) const override;
    int nGetPictureCount() const override;
    uint32_t nGetPictureId(int i) const override;
    const char* GetPictureTitle(int i) const override;
    int bApplyUnlock(int i, int cell) override;
};

// The Big5 title of event picture i (0..69) and bonus picture i (0..9).
const char* GetEventPictureTitle(int i);
const char* GetBonusPictureTitle(int i);

void RunEventPictureViewer();
void RunBonusPictureViewer();
