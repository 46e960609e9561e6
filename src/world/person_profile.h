// Where a person's profile text lives among the messages.
#pragma once

// The message that holds the profile text on a person's sheet (registered
// officers keep theirs in their own rows; their id gives 20200).
int nGetProfileMessageId(int person);
