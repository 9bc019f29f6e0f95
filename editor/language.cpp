#include "language.h"

#include <QLibraryInfo>
#include <QTranslator>

EditorLanguage localeLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) continue;
    return value.startsWith(QStringLiteral("ru")) ? EditorLanguage::russian : EditorLanguage::english;
  }
  return EditorLanguage::english;
}

EditorLanguage installEditorLanguage(QCoreApplication& app) {
  const EditorLanguage language = localeLanguage();
  // The source texts are English: an English editor needs no translator at all.
  if (language == EditorLanguage::english) return language;
  auto* own = new QTranslator(&app);
  if (own->load(QStringLiteral(":/i18n/plotwick_ru.qm"))) QCoreApplication::installTranslator(own);
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  return language;
}
