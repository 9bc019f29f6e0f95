#include "language.h"

#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// The first of the variables that is set and not empty.
QString firstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return value;
  }
  return {};
}

}  // namespace

EditorLanguage localeLanguage() {
  // language[_territory][.codeset][@modifier]: only the language part counts.
  static const QRegularExpression russian(QStringLiteral("^ru([_.@]|$)"));
  return russian.match(firstSet({"LC_ALL", "LC_MESSAGES", "LANG"})).hasMatch() ? EditorLanguage::russian
                                                                               : EditorLanguage::english;
}

EditorLanguage terminalLanguage() {
  static const QRegularExpression codeset(QStringLiteral("\\.([^@]*)"));
  const QRegularExpressionMatch named = codeset.match(firstSet({"LC_ALL", "LC_CTYPE", "LANG"}));
  const QString name = named.captured(1).toLower().remove(QChar('-')).remove(QChar('_'));
  return name == QStringLiteral("utf8") ? localeLanguage() : EditorLanguage::english;
}

EditorLanguage installEditorLanguage(QCoreApplication& app, EditorLanguage language) {
  // The source texts are English: an English editor needs no translator at all.
  if (language == EditorLanguage::english) return language;
  auto* own = new QTranslator(&app);
  if (own->load(QStringLiteral(":/i18n/plotwick_ru.qm"))) QCoreApplication::installTranslator(own);
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  return language;
}
