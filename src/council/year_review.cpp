/*
 * Marks the review as prepared; running it returns at once.
 */
#include "council/year_review.h"

void InitYearResultsReview(CYearResultsReview& review) { review.prepared = 1; }

void RunYearResultsReview(CYearResultsReview&, CSceneBase*) {}
