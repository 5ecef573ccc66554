// The messages of the set-up database: tables of the five-language vocabulary, shown in the
// current language through Texte.
#pragma once
#include "ostrana/langue.h"
