// The lord's review of the previous year's results, held in the castle hall
// while the protagonist's story flag 3 is set.
#pragma once

class CSceneBase;

struct CYearResultsReview {
    int prepared = 0;
};

// Until the council's debate is written the review shows nothing.
void InitYearResultsReview(CYearResultsReview& review);
void RunYearResultsReview(CYearResultsReview& review, CSceneBase* scene);
