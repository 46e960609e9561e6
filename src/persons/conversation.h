// Talking with a person: a visitor in the place view or a person met
// elsewhere. The greeting with its early exits, the talk menu (information,
// talk, gift, attack), the day's topics by which a person passes on a hint,
// and whether a person may be attacked. Every chance is a daily draw.
#pragma once

#include <cstdint>

// The talk with visitor record 0..3.
void TalkWithVisitor(int visitor);
// 0 go on, 1 the talk ends here, 2 the person attacks.
int GreetPerson(int person);
// 0 when the player left the menu, else the gift's or attack's result.
int RunTalkMenu(int person);
// One topic or the small talk.
int TalkAboutTopics(int person);
int bCanAttackPerson(int person);
// 1 when a fight took place.
int AttackPersonInTalk(int person);
void RunVisitorAttack(int person);

using ConversationTopic = int (*)(int listener);
constexpr int CONVERSATION_TOPIC_COUNT = 7;
extern const ConversationTopic g_ConversationTopics[CONVERSATION_TOPIC_COUNT];
extern int g_TopicListener;

int TopicItemWhereabouts(int listener);
int TopicTitleHolder(int listener);
int TopicTechniqueHolder(int listener);
int TopicTacticHolder(int listener);
int TopicMarriageMatch(int listener);
int TopicTreasureOwner(int listener);
int TopicAcquaintanceLiking(int listener);
int TopicScenicSite(int listener);

// The item the protagonist is after for his job or commission; 600 none.
int GetProtagonistSoughtItem();
int CollectTitlesToLearn(int person, uint32_t* out);
int CollectTechniquesToLearn(int person, uint32_t* out);
int CollectTacticsToLearn(int person, uint32_t* out);
