// The quiz some persons set before they let themselves be registered: one of
// seventeen questions about the world that its present state allows, one
// correct and three wrong answers from the world's tables, shuffled into a
// menu of four.
#pragma once

#include "ui/message_formatter.h"

#include <string>

// 1 when the protagonist answered correctly.
int RunQuiz(int questioner);
// The four answers (Big5) shuffled into the menu asked with the question; 1
// for the correct choice.
int AskQuizQuestion(const std::string& correct, const std::string& wrong1, const std::string& wrong2, int questioner,
                    MessageId question, const std::string& wrong3);

// Question generator: with check set, 1 when it can be asked now; else it is
// asked and 1 comes back for a correct answer.
using QuizQuestion = int (*)(int questioner, int check);
constexpr int QUIZ_QUESTION_COUNT = 17;
extern const QuizQuestion g_QuizQuestions[QUIZ_QUESTION_COUNT];
// The goods the goods question's check chose (101 none) and the pair the
// relation question drew.
extern int g_QuizGoods;
extern int g_QuizPair;

// The shuffle of the menu: five passes of swaps with a chance of 40 each;
// the index the correct answer (at 0 before) ends at, the order in `order`.
int ShuffleQuizAnswers(int order[4]);
