/*
 * Looks up force, lord and post in turn, checking each id before it indexes a table, and requests
 * ending 0 when the post's court rank is 14.
 */
#include "shell/court_ending.h"

#include "shell/game_shell.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/post_table.h"

void CheckCourtEnding(int force) {
    if (!bIsForceIdInRange(force)) return;
    const int lord = GetForceByIndex(force).GetHeadId();
    if (!bIsOfficerId(lord) || lord == 29 || lord == 31) return;
    const int post = GetOfficerById(lord).GetPost();
    if (!bIsValidPostId(post) || GetPostById(post).GetCourtRank() != 14) return;
    g_Shell.RequestEnding(0, lord);
}
