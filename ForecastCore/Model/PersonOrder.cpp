/*
 * Orders people strictly by localized name; equal names leave neither first.
 */
#include "Model/PersonOrder.h"

#include "Model/Models.h"
#include "Model/Text.h"

bool personNameLess(const Person& a, const Person& b) { return Text::localizedCompare(a.name(), b.name()) < 0; }
