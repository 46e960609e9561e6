#include "engine/big5.h"
#include "engine/controls.h"
#include "info/person_editor.h"
#include "tests/info/info_fixture.h"
#include "ui/text_button.h"
#include "world/person.h"
#include "world/person_table.h"

#include <gtest/gtest.h>

namespace {

class PersonEditorTest : public InfoTest {
protected:
    static void Press(CPersonEditor& editor, uint32_t command) {
        UiEventRecord ev;
        ev.code = kEventLeftClick;
        ev.result = static_cast<int32_t>(command);
        editor.OnEvent(ev);
    }
    // A living officer who is not the protagonist.
    static int Officer() {
        for (int id = 1; id < OFFICER_COUNT; ++id)
            if (GetAnyPersonById(id).bExists() && !GetAnyPersonById(id).bIsWoman()) return id;
        return -1;
    }
};

TEST_F(PersonEditorTest, ASkillCyclesToTheTopLevelOfThePerson) {
    const int other = Officer();
    ASSERT_GE(other, 0);
    struct Case {
        int person;
        std::vector<int> levels;
    } cases[] = {{other, {0}}, {0, {5, 0}}};
    for (const Case& c : cases) {
        GetAnyPersonById(c.person).SetSkillLevel(0, 4);
        CPersonEditor editor;
        editor.Create(768, c.person);
        for (int level : c.levels) {
            Press(editor, kEditFirstSkill);
            EXPECT_EQ(GetAnyPersonById(c.person).GetRawSkillLevel(0), level) << c.person;
        }
        if (c.person == 0) {
            GetAnyPersonById(0).SetSkillLevel(0, 5);
            editor.DrawSkills();
            Shoot("person_editor");
        }
        editor.done = 1;
        editor.WaitClosed();
        editor.Hide();
    }
}

TEST_F(PersonEditorTest, StopPutsThePersonBack) {
    const int id = Officer();
    CPerson& p = GetAnyPersonById(id);
    const int lifespanBefore = 40 - p.GetBirthYearCode() + GetAnyPersonById(id).GetAttachedRows().officer->deathYear;
    const int duty = GetPersonTraitBits(id, 10), spirit = GetPersonTraitBits(id, 12), greed = GetPersonTraitBits(id, 4);
    const int ability = p.GetBaseAbility(1);
    CPersonEditor editor;
    editor.Create(768, id);
    EXPECT_EQ(editor.lifespan, lifespanBefore);
    SetPersonTraitBits(id, 10, (duty + 1) % 3);
    SetPersonTraitBits(id, 12, (spirit + 1) % 3);
    SetPersonTraitBits(id, 4, (greed + 1) % 3);
    GetAnyPersonById(id).GetAttachedRows().officer->deathYear += 3;
    p.SetBaseAbility(1, ability == 90 ? 10 : 90);
    Press(editor, kEditStop);
    EXPECT_EQ(editor.done, 1);
    editor.Hide();
    EXPECT_EQ(GetPersonTraitBits(id, 10), duty);
    EXPECT_EQ(GetPersonTraitBits(id, 12), spirit);
    EXPECT_EQ(GetPersonTraitBits(id, 4), greed);
    EXPECT_EQ(p.GetBaseAbility(1), ability);
    EXPECT_EQ(40 - p.GetBirthYearCode() + GetAnyPersonById(id).GetAttachedRows().officer->deathYear, lifespanBefore);
}

TEST_F(PersonEditorTest, TheLifespanKeepsTheDeathYearAByte) {
    const int id = Officer();
    CPerson& p = GetAnyPersonById(id);
    CPersonEditor editor;
    editor.person = id;
    struct Case {
        int birth, least, most;
    } cases[] = {{0, 40, 99}, {20, 20, 99}, {30, 15, 99}, {220, 15, 75}};
    for (const Case& c : cases) {
        p.SetBirthYearCode(c.birth);
        EXPECT_EQ(editor.nGetMinLifespan(), c.least) << c.birth;
        EXPECT_EQ(editor.nGetMaxLifespan(), c.most) << c.birth;
    }
}

}  // namespace
