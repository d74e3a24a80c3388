#pragma once

namespace urok {

// The lesson's reference pages, by their names in the lesson directory.
// The spaces in the two voice pages are part of their names.
inline constexpr const char *DictionaryPage = "slovar1.htm";
inline constexpr const char *TranslationPage = "translate.htm";
inline constexpr const char *InfinitivePage = "infinitive.htm";
inline constexpr const char *GerundPage = "gerund.htm";
inline constexpr const char *ParticiplePage = "participle.htm";
inline constexpr const char *PassiveVoicePage = "passive voice.htm";
inline constexpr const char *ActiveVoicePage = "active voice.htm";

} // namespace urok
