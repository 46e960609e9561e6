// The rice and horse price tables: every town's market price of rice or of
// horses as far as the protagonist knows it (the exact price, a judgement
// "便宜", "普通", "高昂" where his skill lets him guess, "不明" or "－－"
// without a dealer), in regional order or sorted by price either way.
#pragma once

#include "engine/controls.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CPictureWindow;
class CTextButton;

enum PriceTableCommand : uint32_t {
    kPriceTabCommand = 0x10000,  // 0x10000..0x10002: regional, highest first, lowest first
    kPriceCloseCommand = 0x10003,
};

class CPriceTableDialog : public CContainer {
public:
    CPriceTableDialog();
    ~CPriceTableDialog() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    virtual void SortByPrice(int ascending);
    virtual void DrawTable();
    virtual void ComputeThresholds();

    void Open(uint32_t z, uint32_t closeLabelKind, uint32_t all);
    void SelectTab(int tab);
    void Sort(int mode);

    // The town's price byte, reference counter and dealer; the table's own.
    virtual int PriceOf(int town) const = 0;
    virtual int CounterOf(int town) const = 0;
    virtual int HasDealer(int town) const = 0;
    virtual int GuessingSkill() const = 0;
    virtual int UpperPercent() const = 0;
    virtual int LowerPercent() const = 0;
    // The value text of a price byte and of a word ("－－", "不明", a judgement).
    virtual std::string NumberText(int price) const = 0;
    virtual std::string WordText(const char* word) const = 0;

    // 0 "高昂", 1 "普通", 2 "便宜" against the thresholds.
    int Judge(int price) const;
    bool bShown(int town) const;
    bool bJudgeable(int town) const;
    // The text and colour of a town's value, as the table prints it.
    std::string ValueText(int town, uint16_t& colour) const;

    std::array<CTextButton*, 3> tabs{};
    CTextButton* closeButton = nullptr;
    CPictureWindow* frame = nullptr;
    CPictureWindow* canvas = nullptr;
    uint32_t sortMode = 0;
    std::vector<uint32_t> towns;
    uint32_t showAll = 0;
    uint32_t upper = 0;
    uint32_t lower = 0;

protected:
    virtual const char* Title() const = 0;
    virtual const char* Note() const = 0;
    virtual void DrawHeaders(class CTextPrinter& printer) const = 0;
    virtual int ValueOffset() const = 0;
    virtual const char* ValueFormat() const = 0;

private:
    void Build(uint32_t z, const CRect& rect, uint32_t closeLabelKind);
    bool m_built = false;
};

class CRicePriceTable : public CPriceTableDialog {
public:
    int PriceOf(int town) const override;
    int CounterOf(int town) const override;
    int HasDealer(int town) const override;
    int GuessingSkill() const override { return 9; }
    int UpperPercent() const override { return 105; }
    int LowerPercent() const override { return 95; }
    std::string NumberText(int price) const override;
    std::string WordText(const char* word) const override;

protected:
    const char* Title() const override;
    const char* Note() const override;
    void DrawHeaders(CTextPrinter& printer) const override;
    int ValueOffset() const override { return 72; }
    const char* ValueFormat() const override { return "%9s"; }
};

class CHorsePriceTable : public CPriceTableDialog {
public:
    int PriceOf(int town) const override;
    int CounterOf(int town) const override;
    int HasDealer(int town) const override;
    int GuessingSkill() const override { return 1; }
    int UpperPercent() const override { return 110; }
    int LowerPercent() const override { return 90; }
    std::string NumberText(int price) const override;
    std::string WordText(const char* word) const override;

protected:
    const char* Title() const override;
    const char* Note() const override;
    void DrawHeaders(CTextPrinter& printer) const override;
    int ValueOffset() const override { return 112; }
    const char* ValueFormat() const override { return "%4s"; }
};

void ShowRicePriceTable(int z, int closeLabelKind, int showAll);
void ShowHorsePriceTable(int z, int closeLabelKind, int showAll);
