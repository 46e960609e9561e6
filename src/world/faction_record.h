// The part of a faction handle that reads and writes its saved row: every
// kind keeps its targets in fields of the same names, and the houses and
// bands keep policy, strategy and grand policy in one byte.
#pragma once

#include "world/faction.h"
#include "world/game_table.h"
#include "world/ids.h"

#include <algorithm>
#include <cstdint>

// Field readers of the bands' and houses' policy byte: bits 0..1 policy,
// 2..5 strategy, 6..7 grand policy.
int GetPolicyBits(uint8_t byte);
int GetStrategyBits(uint8_t byte);
int GetGrandPolicyBits(uint8_t byte);
void PutPolicyBits(uint8_t& byte, int policy);
void PutStrategyBits(uint8_t& byte, int strategy);
void PutGrandPolicyBits(uint8_t& byte, int policy);

template <class Row>
class CFactionWithRow : public CFaction {
public:
    void Wire(Row* record) { m_record = record; }
    const Row* Record() const { return m_record; }

    int GetGrandPolicyTarget() const override { return m_record ? m_record->grandPolicyTarget : 0; }
    // A larger target is stored as 255.
    void SetGrandPolicyTarget(int target) {
        if (Row* r = Writable()) r->grandPolicyTarget = static_cast<uint8_t>(std::clamp(target, 0, 255));
    }
    int GetStrategyTarget() const override { return m_record ? m_record->strategyTarget : 0; }
    // 65535 and more store 65535.
    void SetStrategyTarget(int target) override {
        if (Row* r = Writable()) r->strategyTarget = static_cast<uint16_t>(std::clamp(target, 0, 65535));
    }
    int GetPolicyTarget() const override { return m_record ? m_record->policyTarget : PLACE_NONE; }
    void SetPolicyTarget(int place) override {
        if (Row* r = Writable()) r->policyTarget = static_cast<uint16_t>(place);
    }

protected:
    // Null for a read-only stand-in: it reads but writes nothing.
    Row* Writable() const { return ::WritableRow(m_readOnly, m_record); }
    Row* m_record = nullptr;
};

// Houses and bands: policy, strategy and grand policy in the policy byte.
template <class Row>
class COrganisationWithRow : public CFactionWithRow<Row> {
public:
    int GetGrandPolicy() const override { return this->m_record ? GetGrandPolicyBits(this->m_record->policyByte) : 0; }
    void SetGrandPolicy(int policy) override {
        if (Row* r = this->Writable()) PutGrandPolicyBits(r->policyByte, policy);
    }
    int GetStrategy() const override { return this->m_record ? GetStrategyBits(this->m_record->policyByte) : 0; }
    void SetStrategy(int strategy) override {
        if (Row* r = this->Writable()) PutStrategyBits(r->policyByte, strategy);
    }
    int GetPolicy() const override { return this->m_record ? GetPolicyBits(this->m_record->policyByte) : 0; }
    void SetPolicy(int policy) override {
        if (Row* r = this->Writable()) PutPolicyBits(r->policyByte, policy);
    }
};
