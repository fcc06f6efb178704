// Surveys: what the world set-up resets.
#pragma once

// The survey whose blocked-route debris has been laid, -1 when none.
extern int survey_debris_laid;
