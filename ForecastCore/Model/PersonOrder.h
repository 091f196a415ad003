#pragma once

// The order in which people are listed wherever a user picks or edits them:
// by name in the user's language, case ignored. One rule, so the filter bar's
// assignee choices and the People sheet never disagree.

class Person;

bool personNameLess(const Person& a, const Person& b);
