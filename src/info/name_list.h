// A plain list window of names: the least form of the information menu's
// list screens and of the choosers, one column of names under a title.
#pragma once

#include "engine/geometry.h"
#include "ui/list_model.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CListWindow;

class CNameListModel : public CListModel {
public:
    // The names are read in place; they must outlive the model.
    CNameListModel(const char* title, const std::vector<std::string>& names);
    uint32_t GetColumnCount() override { return 1; }
    const ListColumn& GetColumn(uint32_t column) override;
    const char* GetCellText(uint32_t row, uint32_t column, uint16_t& colour) override;

private:
    const std::vector<std::string>& m_names;
    ListColumn m_column{};
};

// Where the plain lists stand when nothing stands beside them.
constexpr CRect kNameListRect{216, 48, 368, 480};

// Builds and shows the list window over its model's rows: picking rows when
// `pick` is set, else only for reading; its close button reads "關閉".
void CreateNameList(CListWindow& list, const char* title, size_t rows, const CRect& outer, uint32_t z, int pick,
                    uint32_t closeLabelKind = 1);

// Runs the list modally at z; each row the player picks calls `onPick` with
// the row (when given) and the list stays open, until it is closed. The close
// button's label is by `closeLabelKind` (1 "關閉").
void RunNameList(const char* title, const std::vector<std::string>& names, uint32_t z,
                 const std::function<void(int row)>& onPick, uint32_t closeLabelKind = 1);

// Runs the list modally at z for one pick: answers the row the player picked,
// or -1 when he closed the list.
int ChooseFromNameList(const char* title, const std::vector<std::string>& names, uint32_t z);
