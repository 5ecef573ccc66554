// The messages of the set-up database, one text per language (English, French, German,
// Spanish, Italian). Only the English texts are known; the other languages show them too.
#pragma once

namespace ostrana {

using Texts5 = const char* const[5];

#define OSTRANA_ENGLISH_ONLY(name, text) inline constexpr Texts5 name = {text, text, text, text, text}
OSTRANA_ENGLISH_ONLY(MsgErreur, "ERROR !");
OSTRANA_ENGLISH_ONLY(TitreErreurFichier, "FILE ERROR");
OSTRANA_ENGLISH_ONLY(TitreErreurChecksum, "CHECKSUM ERROR");
OSTRANA_ENGLISH_ONLY(MsgErreurLectureConfiguration, "Read configuration is wrong.");
OSTRANA_ENGLISH_ONLY(MsgErreurChecksumConfiguration, "Checksum error in read configuration.");
OSTRANA_ENGLISH_ONLY(MsgErreurOuvertureFichierConfig, "Configuration file not found.");
OSTRANA_ENGLISH_ONLY(MsgErreurFichierConfig, "Wrong configuration file");
OSTRANA_ENGLISH_ONLY(MsgErreurCreationFichierConfig, "Cannot create configuration file '*.cfg'.");
#undef OSTRANA_ENGLISH_ONLY

// The text shown (English until the language switch selects among them).
inline const char* Texte(Texts5& texts) { return texts[0]; }

} // namespace ostrana
