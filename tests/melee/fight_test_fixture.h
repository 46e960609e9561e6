// A fight on the sample data: a record set up from a party on ground 0 (with
// or without the fight scene around it), scripted clicks for the scene's
// waits, and lookups of techniques by kind.
#pragma once

#include "engine/base.h"
#include "melee/fight_controller.h"
#include "melee/fight_party.h"
#include "melee/fight_record.h"
#include "melee/fight_scene.h"
#include "melee/techniques.h"
#include "platform/headless/headless.h"
#include "tests/ui/sample_screen_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class FightTest : public SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        SetRandomSeed(20261215);
        ClearFixedFighterActions();
    }
    void TearDown() override {
        if (scene) scene->Hide();
        scene.reset();
        FreeFightRecord();
        ClearFixedFighterActions();
        SampleScreenTest::TearDown();
    }

    static CFightRecord& R() { return *GetFightRecord(); }

    // The party: the given opponents (1101 none) on ground 0 with the flags.
    void MakeParty(std::vector<int> members, int flags, int ally = 1101) {
        party = CFightParty();
        for (size_t i = 0; i < members.size() && i < 5; ++i) party.SetMember(static_cast<int>(i), members[i]);
        party.nAlly = static_cast<uint16_t>(ally);
        party.nFlags = static_cast<uint16_t>(flags);
        party.nGround = 0;
    }
    // The record alone, set up from the party; the controller without scene.
    void Bare(std::vector<int> members, int flags = 0x08, int ally = 1101) {
        MakeParty(members, flags, ally);
        CreateFightRecord();
        R().SetUp(party);
        controller = CFightController();
        controller.Init(nullptr);
    }
    // The whole scene set up from the party.
    void Scene(std::vector<int> members, int flags = 0x08, int ally = 1101) {
        MakeParty(members, flags, ally);
        scene = std::make_unique<CFightScene>();
        ASSERT_EQ(scene->bSetUp(party), 1);
    }
    CFightController& C() { return scene ? scene->controller : controller; }

    // Mouse events at `delay` ms from now.
    static void Push(plat::EventKind kind, int x, int y, uint32_t delay) {
        plat::Event e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        plat::headless::PushEvent(e, plat::headless::Now() + delay);
    }
    static void ClickAt(int x, int y, uint32_t delay, bool right = false) {
        Push(plat::EventKind::MouseMove, x, y, delay);
        Push(right ? plat::EventKind::RButtonDown : plat::EventKind::LButtonDown, x, y, delay + 20);
        Push(right ? plat::EventKind::RButtonUp : plat::EventKind::LButtonUp, x, y, delay + 60);
    }

    // A fighter of the slot standing at the point, facing the angle.
    static void Place(int slot, int x, int y, int facing = 0) {
        R().SetPos(slot, x, y);
        R().SetDest(slot, x, y);
        R().SetFacing(slot, facing);
        R().SetDestFacing(slot, facing);
    }

    static int TechniqueOfKind(int kind, int from = 0) {
        for (int t = from; t < FIGHT_TECHNIQUE_COUNT; ++t)
            if (GetTechniqueKind(t) == kind) return t;
        return FIGHT_TECHNIQUE_COUNT;
    }
    // Teaches slot only the technique t.
    static void Teach(int slot, std::initializer_list<int> ts) {
        uint8_t bits[9] = {};
        for (int t : ts) bits[t / 8] = static_cast<uint8_t>(bits[t / 8] | (1u << (t % 8)));
        R().SetTechniqueBits(slot, bits);
    }

    CFightParty party;
    CFightController controller;
    std::unique_ptr<CFightScene> scene;
};
