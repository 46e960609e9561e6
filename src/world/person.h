// Person handles: one fixed object per person id that points at the person's
// rows in the person table. Four classes by id range hold more or fewer rows:
//   CPerson       1060..1099  base row
//   CTownsperson  1000..1059  + core and extra rows
//   CEventPerson   840..999   + status, job and tactic rows
//   COfficer         0..839   + officer row (800..839 also a registered-officer row)
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/person_records.h"

#include <cstdint>
#include <string>

// The seven row pointers a handle is wired with, in this order.
struct PersonRecordDescriptor {
    OfficerRecord* officer = nullptr;
    PersonStatusRecord* status = nullptr;
    PersonJobRecord* job = nullptr;
    PersonTacticRecord* tactic = nullptr;
    PersonCoreRecord* core = nullptr;
    PersonExtraRecord* extra = nullptr;
    PersonBaseRecord* base = nullptr;
};

enum PersonHandleKind : int {
    HANDLE_GENERIC_OPPONENT = 0,
    HANDLE_TOWNSPERSON = 1,
    HANDLE_OFFICER = 2,
    HANDLE_EVENT_PERSON = 3,
};

// The job result of a job whose target is gone.
constexpr int JOB_RESULT_TARGET_GONE = 65535;

class CPerson : public CGameRecord {
public:
    CPerson() = default;
    CPerson(const CPerson&) = delete;
    CPerson& operator=(const CPerson&) = delete;

    // ------------------------------------------------ operations by class
    int GetObjectKind() const override { return OBJECT_PERSON; }
    int nGetIndex() const override { return GetId(); }
    virtual int bExists() const { return 1; }
    virtual int GetHandleKind() const { return HANDLE_GENERIC_OPPONENT; }
    virtual int HasOfficerRecord() const { return 0; }
    virtual int HasStatusRecord() const { return 0; }
    virtual int HasCoreRecord() const { return 0; }
    virtual void SetAcquainted(int flag) {}
    virtual int IsAcquainted() const { return 1; }
    // The person has met the protagonist.
    int bIsAcquainted() const { return IsAcquainted(); }
    virtual int IsAbsent() const { return 0; }
    virtual void MeetProtagonist() {}
    virtual int GetIntimacy() const { return 0; }
    virtual void AddIntimacy(int n) {}
    virtual void ReduceIntimacy(int n) {}
    // The operations below exist only for the classes with the rows they
    // need; a generic opponent answers the none values and changes nothing.
    virtual int GetForceIndex() const { return FORCE_NONE; }
    virtual void SetHomePlace(int place) {}
    virtual int GetDeathYear() const { return 0; }
    virtual int IsBeforeDeathYear() const { return 0; }
    // A historical officer whose lifespan year has not come cannot die in a fight.
    int IsFatedToLive() const { return IsBeforeDeathYear(); }
    virtual void SetOwnMerit(int n);
    virtual int GetOwnMerit() const;
    virtual int nAddOwnMerit(int n);
    virtual void SubOwnMerit(int n);
    virtual void SetWarriorMerit(int n) {}
    virtual int GetWarriorMerit() const { return 0; }
    virtual int nAddWarriorMerit(int n) { return 0; }
    virtual void SubWarriorMerit(int n) {}
    virtual int GetSchool() const { return SECT_NONE; }
    virtual int GetSwordMaster() const { return PERSON_NONE; }
    virtual void SetPost(int post) {}
    virtual int GetPost() const { return POST_NONE; }

    virtual void AttachRecords(const PersonRecordDescriptor& rows) { m_base = rows.base; }
    // The rows this handle was wired to (null where its class holds none).
    PersonRecordDescriptor GetAttachedRows() const {
        return {m_officer, m_status, m_job, m_tactic, m_core, m_extra, m_base};
    }

    // A handle given out for an id outside its lookup's range reads the
    // fallback person's rows and writes nothing.
    void MarkReadOnly() { m_readOnly = true; }
    bool bIsReadOnly() const { return m_readOnly; }

    int GetId() const;
    int IsProtagonist() const;

    // ------------------------------------------------------- base row
    std::string GetFamilyName() const;
    std::string GetGivenName() const;
    std::string GetFullName() const;
    // The sheet text of the person: its first line is the heading.
    std::string GetProfileText() const;
    // The title of his class (the protagonist's as he is shown).
    const char* GetClassLabel() const;
    // At most 8 bytes of each name, never cutting a Big5 character, then a NUL.
    void SetNames(const char* family, const char* given);
    // The readings of both names, at most 9 bytes each, kept in the core row
    // (persons 0..1059).
    void SetNameReadings(const char* family, const char* given);
    void SaveNamesToScratch() const;
    void RestoreNamesFromScratch();
    int GetClass() const;
    void SetClassBits(int cls);
    // Bit 6 of the class word, the sex flag that message texts read.
    int GetBaseBit6() const;
    int bIsWoman() const { return GetBaseBit6(); }
    int GetBaseBits7To8() const;
    int GetFaceNumberRaw() const;
    int GetSecondFaceNumber() const;
    // The portrait number shown for his class (for the protagonist from the
    // face slots of his state).
    int GetFaceNumber() const;
    int GetFaceImageId() const;
    int GetLargeFaceImageId() const;
    // The protagonist's four face slots at the start of a game.
    void InitProtagonistFaces() const;

    // ---------------------------------------------------------- classes
    int HasNoClass() const;
    int IsClassPastFirstStep() const;
    int IsClassInLowerFour() const;
    int IsClassInLowerFive() const;
    int IsClassInUpperSet() const;
    int IsClassInTopSet() const;
    int GetClassGrade() const;
    int GetBaseClass() const;

    // ---------------------------------------------- core flag word
    int bIsIll() const { return CoreFlag(CORE_ILL); }
    void SetIll(int flag) { SetCoreFlag(CORE_ILL, flag); }
    int bIsDead() const { return CoreFlag(CORE_DEAD); }
    void SetDead(int flag) { SetCoreFlag(CORE_DEAD, flag); }
    void SetAbsent(int flag) { SetCoreFlag(CORE_ABSENT, flag); }
    int bIsInvincible() const { return CoreFlag(CORE_INVINCIBLE); }
    void SetInvincible(int flag) { SetCoreFlag(CORE_INVINCIBLE, flag); }
    int bIsPreferenceKnown() const { return CoreFlag(CORE_PREFERENCE_KNOWN); }
    void SetPreferenceKnown(int flag) { SetCoreFlag(CORE_PREFERENCE_KNOWN, flag); }
    int TestFlagBit5() const { return CoreFlag(CORE_MONTHLY_INTERACTION); }
    void ClearCoreFlagBit5() { SetCoreFlag(CORE_MONTHLY_INTERACTION, 0); }
    // He accepted a gift today (the same flag).
    int bReceivedGiftToday() const { return TestFlagBit5(); }
    void SetCoreFlagBit5(int flag) { SetCoreFlag(CORE_MONTHLY_INTERACTION, flag); }
    void SetAcquaintedFlag(int flag) { SetCoreFlag(CORE_ACQUAINTED, flag); }
    int bHasDebuted() const { return CoreFlag(CORE_DEBUTED); }
    void SetDebuted(int flag);
    int GetHomePlaceId() const;
    void SetHomePlaceBits(int place);
    int bHasTeaParty() const { return CoreFlag(CORE_TEA_PARTY); }
    void SetTeaParty(int flag) { SetCoreFlag(CORE_TEA_PARTY, flag); }
    int bHasAttackExperience() const { return CoreFlag(CORE_ATTACK_EXPERIENCE); }
    void SetAttackExperience(int flag) { SetCoreFlag(CORE_ATTACK_EXPERIENCE, flag); }
    int bIsConfined() const { return CoreFlag(CORE_CONFINED); }
    // Setting also ends his journey and frees a visitor record he holds.
    void SetConfined(int flag);
    int bIsMissing() const { return CoreFlag(CORE_MISSING); }
    void SetMissing(int flag) { SetCoreFlag(CORE_MISSING, flag); }
    int HasAppeared() const { return CoreFlag(CORE_APPEARED); }
    int TestFlagBit28() const { return CoreFlag(CORE_UNDER_TREATMENT); }
    void SetUnderTreatment(int flag) { SetCoreFlag(CORE_UNDER_TREATMENT, flag); }
    void ClearMonthlyFlags();

    // --------------------------------------------------- other core row
    int GetSkillLevel(int skill) const;
    int GetRawSkillLevel(int skill) const;
    void SetSkillLevel(int skill, int level);
    void RaiseSkillLevel(int skill, int n);
    int GetAge() const;
    int GetBirthYearCode() const;
    void SetBirthYearCode(int code);
    // The scripts' form: the birth of a person v years old this year.
    void SetBirthCodeFromValue(int v);
    int GetDebutYear() const;
    void SetIntimacy(int v);

    // -------------------------------------------------- extra and tactics
    void SetKnowsTechnique(int n, int flag);
    int KnowsTechnique(int n) const;
    void SetHoldsTitle(int n, int flag);
    int HoldsTitle(int n) const;
    void SetTactic(int n, int flag);
    int HasTactic(int n) const;
    int HasCatalogueEntry(int id) const;
    // Codes 0..13 fighting techniques (below 70), 14..16 titles (below 63).
    void ApplySkillArtCodes(const uint16_t codes[17]);
    // The scenario start of a person 0..999: his technique and title codes,
    // the appeared flag, no job, and his tactic codes (below 61).
    void ApplyStartCodes(const uint16_t tacticCodes[15], const uint16_t artCodes[17]);
    const PersonExtraRecord* GetExtraRecord() const { return m_extra; }

    // ------------------------------------------------------- status row
    int GetTrait0() const;
    int GetPreference() const;
    int GetGreed() const;
    int GetTemperament() const;
    int GetDuty() const;
    int GetSpirit() const;
    int GetPrinciple() const;
    int GetTrait16() const;
    int GetServiceInclination() const;
    int GetKind() const;
    int GetDrinking() const;
    void SetPreference(int v);
    void SetGreed(int v);
    void SetDrinking(int v);
    void SetTemperament(int v);
    void SetDuty(int v);
    void SetSpirit(int v);
    void SetPrinciple(int v);
    void SetServiceInclination(int v);
    void SetKind(int v);
    void SetOrigin(int v);
    void SetLuck(int v);
    // The 2-bit luck value 0..3.
    int GetLuck() const;
    int GetDeathCauseBit() const;
    int GetFormerRelationFlag() const;
    void SetFormerRelationFlag(int v);
    int GetOrigin() const;
    int GetVassalStatus() const;
    int bIsQualified() const;
    void SetQualified(int flag);
    int bIsInArmy() const;
    // Marks the person as serving in a campaign army (status word bit 14).
    void SetInArmy(int flag);
    int GetJobStatus() const;
    int bHasJobStatus() const { return GetJobStatus() != 0; }
    int bIsJobDone() const { return GetJobStatus() == 3; }
    // A job under way (status 1 or 2).
    int bIsInService() const { return GetJobStatus() == 1 || GetJobStatus() == 2 ? 1 : 0; }
    // Status 1 or 2 with that job type.
    int HasJob(int type) const;
    void SetJobStatus(int n);
    void ClearJobStatus();
    void SetDeathSentence(int flag);
    int bHasDeathSentence() const;
    void SetReleased(int flag);
    int bIsReleased() const;
    void SetBattleMark(int flag);
    int bHasBattleMark() const;
    uint32_t GetStatusWord() const;
    int GetFormerVassalFlag() const;
    void SetFormerVassalFlag(int v);
    int GetWeapon() const;
    void SetWeapon(int w);
    int HasCertificateFlag() const;
    void SetCertified(int flag);
    int IsCertified() const;
    const std::string& GetPreferenceName() const;
    int IsStatusFlag26Set() const;
    void SetStatusFlag26(int flag);
    // How he lets himself be registered: 0 freely, 1 after a test, 2 he
    // refuses, 3 never (bits 0..1 of the status word).
    int GetMeetingCondition() const;
    void SetMeetingCondition(int v);
    int GetTemperBase() const;
    void SetTemperBase(int v);
    int GetTemperValue() const;
    void SetTemperValue(int v);
    int GetFame() const;
    void SetFame(int v);
    int nAddFame(int n);
    int nSubFame(int n);
    int GetNotoriety() const;
    void SetNotoriety(int v);
    int nAddNotoriety(int n);
    int nSubNotoriety(int n);
    int nGetHealth() const;
    int GetBaseAbility(int i) const;
    // Ability i as it counts: the base halved while ill, plus his bonus.
    int nGetAbility(int i) const;
    void SetBaseAbility(int i, int v);
    void AddBaseAbility(int i, int n);
    void SubBaseAbility(int i, int n);
    int GetMerchantMerit() const;
    void SetMerchantMerit(int n);
    int GetBandMerit() const;
    void SetBandMerit(int n);
    int GetNavyMerit() const;
    void SetNavyMerit(int n);
    // Adders give a sub-vassal's superior two tenths first (up the chain).
    int nAddMerchantMerit(int n);
    int nAddBanditMerit(int n);
    int nAddNavyMerit(int n);
    void SubMerchantMerit(int n);
    void SubBanditMerit(int n);
    void SubNavyMerit(int n);
    // Kind 0 warrior, 1 merchant, 2 band, 3 navy merit; another kind does
    // nothing and reads 0.
    void SetMeritOfKind(int kind, int n);
    int GetMeritOfKind(int kind) const;
    void AddMeritOfKind(int kind, int n);
    void SubMeritOfKind(int kind, int n);
    int GetFactionId() const;
    int GetFactionKind() const;
    // Of another faction that has a relation (allied, serving or served)
    // with the protagonist's.
    int IsInRelatedFaction() const;
    int GetMerchantHouseIndex() const;
    int GetMountainBandIndex() const;
    int GetWaterBandIndex() const;
    int GetStoredSuperior() const;
    int GetLoyalty() const;
    void SetLoyalty(int v);
    int nAddLoyalty(int n);
    int nSubLoyalty(int n);
    int GetAmbition() const;
    void SetAmbition(int v);
    int GetStipendValue() const;
    // Classes 6..8: the produce of the castle at his home place / 100;
    // otherwise the stored stipend.
    int nGetStipend() const;
    // Joins the force (71: no faction) through SetFaction.
    void SetForceByIndex(int force);
    // Stores his standing 0..4 and superior as they are; the rules of a
    // change of standing come with careers.
    void SetStandingBits(int standing, int superior);
    void SetStipendValue(int n);

    // ---------------------------------------------------------- job row
    int GetJobType() const;
    int GetJobDaysLeft() const;
    void SetJobDaysLeft(int n, int force);
    void CountDownJobDays();
    int GetJobResult() const;
    void SetJobResult(int n);
    int nAddJobResult(int n);
    int nSubJobResult(int n);
    int nSubJobFunds(int n);
    // Funds + n, capped at 60000.
    int nAddJobFunds(int n);
    int GetJobFundsLeft() const;
    int GetJobFundsAtStart() const;
    int GetJobClient() const;
    int GetJobTarget() const;
    int GetJobSecondTarget() const;
    void SetJobTarget(int target);
    void SetJobSecondTarget(int target);
    int GetJobTermByte() const;
    void SetJobTermByte(int days);
    int IsJobLeader() const;
    int GetJobClientFaction() const;

    // ------------------------------------------------------------ jobs
    // Stores a job and charges its funds to the side that orders it.
    void AssignJob(int type, int client, int days, int funds, int target, int secondTarget, int clientFaction,
                   int leader);
    void StartJob(int type, int client, int target, int secondTarget, int clientFaction, int leader);
    void StartJobFromProtagonist(int type, int target, int secondTarget, int clientFaction, int leader, int funds);
    void StartOpenJobForPerson(int type, int client, int target);
    void StartJobFromFaction(int type, int faction, int target, int secondTarget, int leader, int funds);
    void StartJobWithTermOf(int type, int faction, int target, int secondTarget, int leader);
    void StartOpenJob(int type, int client, int days, int funds, int target);
    void StartSpecialJob142(int client, int days, int funds);
    void ClearJob();
    // Leaves the special jobs (142, and 143 and above) alone.
    void ClearJobUnlessSpecial();
    // The monthly end of a job whose term has run out.
    void CheckJobEnd();

    // ------------------------------------------------- standing and rules
    void SetClass(int cls, int redraw, int notify);
    void SetStanding(int standing, int superior);
    void UpdateStanding();
    // By standing: head and no faction 1101, a vassal the head, others the
    // stored superior; without faction the stored superior.
    int GetSuperiorId() const;
    void InitLoyalty(int lord);
    void UpdateLoyaltyMonthly();
    void SetFaction(int faction);
    void SetMerchantHouseByIndex(int house);
    void SetWaterBandByIndex(int band);
    void SetMountainBandByIndex(int band);
    void InitIntimacyWithProtagonist(int notify);
    void DriftIntimacy();
    void DailyJobStep();
    void UpdateIllness();
    void DecayFameAndNotoriety();
    void SettleOnDebut();
    // The event persons' daily work, with their monthly step and renewal.
    virtual void DailyUpdate();
    virtual void MonthlyUpdate();

protected:
    int CoreFlag(uint32_t mask) const;
    void SetTrait(uint32_t mask, int v);
    void SetCoreFlag(uint32_t mask, int flag);
    // Rows to write, or null (with a report) when this handle may not write.
    template <class Row>
    Row* Writable(Row* row) const;

    PersonBaseRecord* m_base = nullptr;
    PersonCoreRecord* m_core = nullptr;
    PersonExtraRecord* m_extra = nullptr;
    PersonStatusRecord* m_status = nullptr;
    PersonJobRecord* m_job = nullptr;
    PersonTacticRecord* m_tactic = nullptr;
    OfficerRecord* m_officer = nullptr;
    bool m_readOnly = false;
};

template <class Row>
Row* CPerson::Writable(Row* row) const {
    return WritableRow(m_readOnly, row);
}

class CTownsperson : public CPerson {
public:
    int bExists() const override;
    int GetHandleKind() const override { return HANDLE_TOWNSPERSON; }
    int HasCoreRecord() const override { return 1; }
    void SetAcquainted(int flag) override { SetAcquaintedFlag(flag); }
    int IsAcquainted() const override { return CoreFlag(CORE_ACQUAINTED); }
    int IsAbsent() const override { return CoreFlag(CORE_ABSENT); }
    void MeetProtagonist() override;
    int GetIntimacy() const override;
    void AddIntimacy(int n) override;
    void ReduceIntimacy(int n) override;
    void SetHomePlace(int place) override { SetHomePlaceBits(place); }
    void AttachRecords(const PersonRecordDescriptor& rows) override;
};

class CEventPerson : public CTownsperson {
public:
    int GetObjectKind() const override { return OBJECT_EVENT_PERSON; }
    int GetHandleKind() const override { return HANDLE_EVENT_PERSON; }
    int HasStatusRecord() const override { return 1; }
    void SetAcquainted(int flag) override;
    int GetForceIndex() const override;
    void AttachRecords(const PersonRecordDescriptor& rows) override;
};

class COfficer : public CEventPerson {
public:
    int GetObjectKind() const override { return OBJECT_OFFICER; }
    int GetHandleKind() const override { return HANDLE_OFFICER; }
    int HasOfficerRecord() const override { return 1; }
    void SetHomePlace(int place) override;
    int GetDeathYear() const override;
    int IsBeforeDeathYear() const override;
    void SetOwnMerit(int n) override;
    int GetOwnMerit() const override;
    int nAddOwnMerit(int n) override;
    void SubOwnMerit(int n) override;
    void SetWarriorMerit(int n) override;
    int GetWarriorMerit() const override;
    int nAddWarriorMerit(int n) override;
    void SubWarriorMerit(int n) override;
    int GetSchool() const override;
    int GetSwordMaster() const override;
    void SetPost(int post) override;
    int GetPost() const override;
    void AttachRecords(const PersonRecordDescriptor& rows) override;

    void SetSchool(int school);
    void SetSwordMaster(int id);
    void SetSpouse(int id);
    int GetSpouseId() const;
    void MoveSpouseToHome();
    // The master of the sect of his school.
    int bIsSectMaster() const;

    // The officers' daily work: his daily step when he exists, then on the
    // first of a month his monthly step.
    void DailyUpdate() override;
    void DailyStep() { DailyJobStep(); }
    void MonthlyUpdate() override;
    int CanDieNow();
};

// The base class of a class (1..8 on the lords' line): 0 for a class
// outside 1..23.
int GetBaseClassOf(int cls);
// The distance of the two persons' temper values (innate: their temper
// bases) on a ring of 100: 0..50, 0 best.
int GetCompatibility(int a, int b);
int GetInnateCompatibility(int a, int b);

// 0 outside classes 1..23; with 2 variants 1 for the upper classes; with 4
// variants 1, 2 or 3 by the class's step on its line.
int GetClassFaceOffset(int cls, int variants);
// The small face (80 x 80) shown for a face number.
int GetSmallFaceImageId(int faceNumber);

// What a person 0..1059 gains on ability 0..4: the largest bonus of the
// titles he holds for it, and of the items he owns for it (0 when none).
int GetTitleAbilityBonus(int person, int ability);
int GetItemAbilityBonus(int person, int ability);
