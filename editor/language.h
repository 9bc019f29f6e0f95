#pragma once
// The editor's language, chosen from the locale: Russian for a Russian one, English for every other.

#include <QCoreApplication>

enum class EditorLanguage { english, russian };

// The language the locale asks for: the first of LC_ALL, LC_MESSAGES and LANG that is set decides, as the
// C library orders them for messages. Russian for "ru" alone or with a territory, codeset or modifier.
EditorLanguage localeLanguage();

// The language of what the editor writes to its terminal: the locale's, where the terminal takes UTF-8
// (the codeset of the first of LC_ALL, LC_CTYPE and LANG set), English otherwise, so no text is garbled.
EditorLanguage terminalLanguage();

// Installs into app the translators of the editor's own texts and of Qt's (its dialogs and buttons), so
// every text made afterwards is in one language. The translators belong to app. Returns the language.
EditorLanguage installEditorLanguage(QCoreApplication& app, EditorLanguage language = localeLanguage());
