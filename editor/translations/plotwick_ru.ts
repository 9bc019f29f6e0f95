<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Board</name>
    <message>
        <source>place</source>
        <translation>поставить</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>удалить</translation>
    </message>
    <message>
        <source>move</source>
        <translation>передвинуть</translation>
    </message>
    <message>
        <source>new map</source>
        <translation>новая карта</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>this is a folder, not a file</source>
        <translation>это папка, а не файл</translation>
    </message>
    <message>
        <source>this is not a regular file (a device, pipe or socket)</source>
        <translation>это не обычный файл (устройство, канал или сокет)</translation>
    </message>
    <message>
        <source>the file is longer than %1 bytes</source>
        <translation>файл длиннее %1 байт</translation>
    </message>
    <message>
        <source>Elements off the 20 x 20 board: %1; they were left out.</source>
        <translation>Элементов вне доски 20 x 20: %1; они пропущены.</translation>
    </message>
    <message>
        <source>Repeats of the same element in the same cell: %1; one was kept.</source>
        <translation>Повторов того же элемента в той же клетке: %1; взят один.</translation>
    </message>
    <message>
        <source>Records of an unknown kind: %1; they were left out.</source>
        <translation>Записей неизвестного вида: %1; они пропущены.</translation>
    </message>
    <message>
        <source>An incomplete record at the end of the file (%1 bytes) was left out.</source>
        <translation>Неполная запись в конце файла (%1 байт) пропущена.</translation>
    </message>
    <message>
        <source>%1: the file is larger than %2 KiB, so it is no map: a map of the 20 x 20 board needs 10 KiB at most.</source>
        <translation>%1: файл больше %2 КиБ — это не карта: карте доски 20 x 20 хватает 10 КиБ.</translation>
    </message>
    <message>
        <source>%1: this is not a map file: it holds no record of a tailer, a brick or a jumper.</source>
        <translation>%1: это не файл карты: в нём нет ни одной записи тейлера, кирпича или джампера.</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>файл только для чтения</translation>
    </message>
    <message>
        <source>another program is saving this file at this moment</source>
        <translation>другая программа как раз сейчас сохраняет этот файл</translation>
    </message>
</context>
<context>
    <name>FindingsList</name>
    <message>
        <source>Level check findings</source>
        <translation>Замечания проверки уровня</translation>
    </message>
    <message>
        <source>Cell</source>
        <translation>Клетка</translation>
    </message>
    <message>
        <source>Finding</source>
        <translation>Замечание</translation>
    </message>
    <message>
        <source>The level checks found: %1</source>
        <translation>Проверка уровня нашла: %1</translation>
    </message>
    <message>
        <source>%1 findings: %2</source>
        <translation>Замечаний: %1 — %2</translation>
    </message>
    <message>
        <source> (and %1 more)</source>
        <translation> (и ещё %1)</translation>
    </message>
</context>
<context>
    <name>LevelChecks</name>
    <message>
        <source>%1: no start cell; the snake starts inside the corner wall</source>
        <translation>%1: нет клетки старта; змейка начнёт внутри угловой стены</translation>
    </message>
    <message>
        <source>%1: cannot be opened for reading</source>
        <translation>%1: не открывается для чтения</translation>
    </message>
    <message>
        <source>%1: cannot be opened for reading: %2</source>
        <translation>%1: не открывается для чтения: %2</translation>
    </message>
    <message>
        <source>%1:%2: &quot;%3&quot; is not a number (the game stops with error 106)</source>
        <translation>%1:%2: «%3» — не число (игра остановится с ошибкой 106)</translation>
    </message>
    <message>
        <source>%1:%2: record (%3, %4) lies outside the 501 x 501 grid and is ignored</source>
        <translation>%1:%2: запись (%3, %4) лежит вне сетки 501 x 501 и пропускается</translation>
    </message>
    <message>
        <source>%1:%2: record (%3, %4) lies outside the level and has no effect on the field</source>
        <translation>%1:%2: запись (%3, %4) лежит вне уровня и на поле не действует</translation>
    </message>
    <message>
        <source>%1: start cell %2 is not free</source>
        <translation>%1: клетка старта %2 не свободна</translation>
    </message>
    <message>
        <source>%1: the cell above the start %2 is not free; the snake&apos;s first move costs a life</source>
        <translation>%1: клетка над стартом %2 не свободна; первый же ход змейки стоит жизни</translation>
    </message>
    <message>
        <source>%1: border opened at %2</source>
        <translation>%1: рамка открыта в клетке %2</translation>
    </message>
    <message>
        <source>%1: %2 free cells cannot be reached from the start, the first at %3</source>
        <translation>%1: свободных клеток, недостижимых от старта: %2, первая — %3</translation>
    </message>
    <message>
        <source>%1: only %2 reachable cells where targets may appear; %3 targets need at least %4</source>
        <translation>%1: достижимых клеток, где могут появиться цели, только %2; для %3 целей нужно не меньше %4</translation>
    </message>
    <message>
        <source>%1:%2: holds no level: the text ends before the width and height (the game stops with error 100)</source>
        <translation>%1:%2: уровня нет: текст кончается раньше ширины и высоты (игра остановится с ошибкой 100)</translation>
    </message>
    <message>
        <source>%1: ... and %2 more</source>
        <translation>%1: ... и ещё %2</translation>
    </message>
</context>
<context>
    <name>LevelMap</name>
    <message>
        <source>There is no jumper on the field: the snake has no start, it will begin in a corner of the wall and lose at once.</source>
        <translation>На поле нет джампера: у змейки нет старта, она начнёт в углу стены и сразу проиграет.</translation>
    </message>
    <message>
        <source>Jumpers on the field: %1; the snake starts from the last of them in the file.</source>
        <translation>Джамперов на поле: %1; змейка стартует с последнего из них в файле.</translation>
    </message>
    <message>
        <source>Elements off the 20 x 20 field: %1; they were not put in the level.</source>
        <translation>Элементов вне поля 20 x 20: %1; в уровень они не вошли.</translation>
    </message>
    <message>
        <source>the length, %1 bytes, is not a multiple of 8</source>
        <translation>длина %1 байт не кратна 8</translation>
    </message>
    <message>
        <source>record %1 is of kind %2, and maps have only kinds 1, 2 and 3</source>
        <translation>запись %1 вида %2, а в картах бывают только 1, 2 и 3</translation>
    </message>
    <message>
        <source>%1: this is the map file %2 itself; a level is never written over a map.</source>
        <translation>%1: это сам файл карты %2; уровень поверх карты не пишется.</translation>
    </message>
    <message>
        <source>%1: this is the level file %2 itself; an export is never written over the file it is made from.</source>
        <translation>%1: это сам файл уровня %2; выгрузка не пишется поверх файла, из которого сделана.</translation>
    </message>
    <message>
        <source>%1: this is an existing map file; a level is never written over a map.</source>
        <translation>%1: это существующий файл карты; уровень поверх карты не пишется.</translation>
    </message>
    <message>
        <source>%1, line %2: &quot;%3&quot; is not a number.</source>
        <translation>%1, строка %2: «%3» — не число.</translation>
    </message>
    <message>
        <source>%1, line %2: holds no level: the text ends before the width and height.</source>
        <translation>%1, строка %2: уровня нет: текст кончается раньше ширины и высоты.</translation>
    </message>
    <message>
        <source>Elements off the field and its border: %1; they were not put in the level.</source>
        <translation>Элементов за полем и его рамкой: %1; в уровень они не вошли.</translation>
    </message>
    <message>
        <source>%1: the level&apos;s field, %2 x %3, has no cell inside its border.</source>
        <translation>%1: у поля уровня %2 x %3 нет ни одной клетки внутри рамки.</translation>
    </message>
    <message>
        <source>The level&apos;s field, %1 x %2, is played as %3 x %4, the most the game&apos;s grid holds.</source>
        <translation>Поле уровня %1 x %2 играется как %3 x %4 — больше сетка игры не вмещает.</translation>
    </message>
    <message>
        <source>The start lies outside the level&apos;s field and border; the board shows no jumper, and the snake would start outside the level.</source>
        <translation>Старт лежит за полем уровня и его рамкой; джампера на доске нет, а змейка начала бы вне уровня.</translation>
    </message>
    <message>
        <source>Start records: %1; the jumper stands where the last of them puts the snake.</source>
        <translation>Записей старта: %1; джампер стоит там, куда змейку ставит последняя из них.</translation>
    </message>
    <message>
        <source>Records written over by a later one for the same cell: %1; the board shows each cell as the game lays it out.</source>
        <translation>Записей, перекрытых более поздней для той же клетки: %1; доска показывает каждую клетку такой, какой её раскладывает игра.</translation>
    </message>
    <message>
        <source>Records outside the level&apos;s field and its border: %1; they change nothing in play and are not kept.</source>
        <translation>Записей за полем уровня и его рамкой: %1; в игре они ничего не меняют и не сохраняются.</translation>
    </message>
    <message>
        <source>%1: the file is larger than %2 MiB, more than the game reads.</source>
        <translation>%1: файл больше %2 МиБ — больше, чем читает игра.</translation>
    </message>
    <message>
        <source>A map&apos;s board is 20 x 20, and this field is %1 x %2. Save it as a level (.lvl).</source>
        <translation>Доска карты — 20 x 20, а это поле %1 x %2. Сохраните его как уровень (.lvl).</translation>
    </message>
    <message>
        <source>A map holds tailers, bricks and jumpers only, and this field has %1 blocks and %2 openings. Save it as a level (.lvl).</source>
        <translation>В карте бывают только тейлеры, кирпичи и джамперы, а на этом поле блоков: %1, проходов: %2. Сохраните его как уровень (.lvl).</translation>
    </message>
    <message>
        <source>A map has no border, and this field has %1 elements on its border. Save it as a level (.lvl).</source>
        <translation>У карты нет рамки, а на рамке этого поля элементов: %1. Сохраните его как уровень (.lvl).</translation>
    </message>
</context>
<context>
    <name>MapDocument</name>
    <message>
        <source>Untitled</source>
        <translation>Без имени</translation>
    </message>
    <message>
        <source>load</source>
        <translation>загрузить</translation>
    </message>
    <message>
        <source>The old file is unchanged; the level was not saved.</source>
        <translation>Прежний файл не изменён; уровень не сохранён.</translation>
    </message>
    <message>
        <source>The old file is unchanged; the map was not saved.</source>
        <translation>Прежний файл не изменён; карта не сохранена.</translation>
    </message>
    <message>
        <source>The level was not saved.</source>
        <translation>Уровень не сохранён.</translation>
    </message>
    <message>
        <source>The map was not saved.</source>
        <translation>Карта не сохранена.</translation>
    </message>
    <message>
        <source>The file is read-only; the level was not saved over it.</source>
        <translation>Файл только для чтения; уровень не записан поверх него.</translation>
    </message>
    <message>
        <source>The file is read-only; the map was not saved over it.</source>
        <translation>Файл только для чтения; карта не записана поверх него.</translation>
    </message>
    <message>
        <source>The file has changed on disk since the level was loaded or saved: another editor or program has written it.</source>
        <translation>Файл изменился на диске после загрузки или сохранения уровня: его записал другой редактор или другая программа.</translation>
    </message>
    <message>
        <source>The file has changed on disk since the map was loaded or saved: another editor or program has written it.</source>
        <translation>Файл изменился на диске после загрузки или сохранения карты: его записал другой редактор или другая программа.</translation>
    </message>
    <message>
        <source>restore</source>
        <translation>восстановить</translation>
    </message>
</context>
<context>
    <name>Play</name>
    <message>
        <source>The game was not found. Looked here:
</source>
        <translation>Игра не найдена. Искали здесь:
</translation>
    </message>
    <message>
        <source>%1: cannot make a link</source>
        <translation>%1: не удалось создать ссылку</translation>
    </message>
    <message>
        <source>%1: cannot make the levels folder</source>
        <translation>%1: не удалось создать папку levels</translation>
    </message>
    <message>
        <source>%1: cannot start: %2</source>
        <translation>%1: не удалось запустить: %2</translation>
    </message>
    <message>
        <source>The game has ended.</source>
        <translation>Игра завершена.</translation>
    </message>
    <message>
        <source>The game crashed: signal %1 (%2).</source>
        <translation>Игра завершилась аварийно: сигнал %1 (%2).</translation>
    </message>
    <message>
        <source>The game was ended by signal %1 (%2).</source>
        <translation>Игра остановлена сигналом %1 (%2).</translation>
    </message>
    <message>
        <source>The game ended with an error: exit code %1.</source>
        <translation>Игра завершилась с ошибкой: код выхода %1.</translation>
    </message>
    <message>
        <source>%1: not a level file name</source>
        <translation>%1: это не имя файла уровня</translation>
    </message>
</context>
<context>
    <name>Plotwick</name>
    <message>
        <source>usage: plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl
</source>
        <translation>использование: plotwick --export-level КАРТА.snm|УРОВЕНЬ.lvl НОВЫЙ.lvl
</translation>
    </message>
    <message>
        <source>plotwick: </source>
        <translation>plotwick: </translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>предупреждение: </translation>
    </message>
    <message>
        <source>plotwick: --screenshot needs a file name</source>
        <translation>plotwick: после --screenshot нужно имя файла</translation>
    </message>
    <message>
        <source>plotwick: unknown option %1</source>
        <translation>plotwick: неизвестный параметр %1</translation>
    </message>
    <message>
        <source>plotwick: one map at a time: %1</source>
        <translation>plotwick: карта открывается только одна: %1</translation>
    </message>
    <message>
        <source>the picture could not be encoded</source>
        <translation>не удалось закодировать картинку</translation>
    </message>
    <message>
        <source>plotwick: cannot write %1: %2</source>
        <translation>plotwick: не удалось записать %1: %2</translation>
    </message>
    <message>
        <source>usage: plotwick [MAP.snm | LEVEL.lvl] [--screenshot FILE.png]
       plotwick --export-level MAP.snm|LEVEL.lvl OUT.lvl
       plotwick --help | --version
</source>
        <translation>использование: plotwick [КАРТА.snm | УРОВЕНЬ.lvl] [--screenshot ФАЙЛ.png]
               plotwick --export-level КАРТА.snm|УРОВЕНЬ.lvl НОВЫЙ.lvl
               plotwick --help | --version
</translation>
    </message>
</context>
<context>
    <name>Recovery</name>
    <message>
        <source>not a recovery copy of the editor: %1</source>
        <translation>это не копия редактора для восстановления: %1</translation>
    </message>
    <message>
        <source>it is cut short</source>
        <translation>она оборвана</translation>
    </message>
    <message>
        <source>its first line is not the copy&apos;s own</source>
        <translation>её первая строка не та, что у копии</translation>
    </message>
    <message>
        <source>line %1 is not what a copy holds there</source>
        <translation>в строке %1 не то, что в ней бывает у копии</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Сохранить как...</translation>
    </message>
    <message>
        <source>Export level...</source>
        <translation>Экспорт уровня...</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Играть</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Snake maps (*.snm)</source>
        <translation>Карты для змейки (*.snm)</translation>
    </message>
    <message>
        <source>Save the map</source>
        <translation>Сохранение карты</translation>
    </message>
    <message>
        <source>Snake levels (*.lvl)</source>
        <translation>Уровни змейки (*.lvl)</translation>
    </message>
    <message>
        <source>Export a level</source>
        <translation>Экспорт уровня</translation>
    </message>
    <message>
        <source>Cell: %1, %2</source>
        <translation>Клетка: %1, %2</translation>
    </message>
    <message>
        <source>Cell: —</source>
        <translation>Клетка: —</translation>
    </message>
    <message>
        <source>Bricks: %1   Tailers: %2   Jumpers: %3</source>
        <translation>Кирпичи: %1   Тейлеры: %2   Джамперы: %3</translation>
    </message>
    <message>
        <source>Cannot save the map</source>
        <translation>Не удалось сохранить карту</translation>
    </message>
    <message>
        <source>Cannot load the map</source>
        <translation>Не удалось загрузить карту</translation>
    </message>
    <message>
        <source>The map was not loaded whole</source>
        <translation>Карта загружена не вся</translation>
    </message>
    <message>
        <source>Level written: %1</source>
        <translation>Уровень записан: %1</translation>
    </message>
    <message>
        <source>Cannot export the level</source>
        <translation>Не удалось экспортировать уровень</translation>
    </message>
    <message>
        <source>Level written with warnings</source>
        <translation>Уровень записан с предупреждениями</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Несохранённые изменения</translation>
    </message>
    <message>
        <source>The map has changed. Save the changes?</source>
        <translation>Карта изменена. Сохранить изменения?</translation>
    </message>
    <message>
        <source>Don&apos;t save</source>
        <translation>Не сохранять</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Snake start</source>
        <translation>Старт змейки</translation>
    </message>
    <message>
        <source>

Go on anyway?</source>
        <translation>

Всё равно продолжить?</translation>
    </message>
    <message>
        <source>Cannot start the game</source>
        <translation>Не удалось запустить игру</translation>
    </message>
    <message>
        <source>Game not found</source>
        <translation>Игра не найдена</translation>
    </message>
    <message>
        <source>The game ended with an error</source>
        <translation>Игра завершилась с ошибкой</translation>
    </message>
    <message>
        <source>The game is playing this map</source>
        <translation>Игра запущена на этой карте</translation>
    </message>
    <message>
        <source>The game is playing this level</source>
        <translation>Игра запущена на этом уровне</translation>
    </message>
    <message>
        <source>The game is already playing this map</source>
        <translation>Игра на этой карте уже идёт</translation>
    </message>
    <message>
        <source>The game is already playing this level</source>
        <translation>Игра на этом уровне уже идёт</translation>
    </message>
    <message>
        <source>The file has changed</source>
        <translation>Файл изменился</translation>
    </message>
    <message>
        <source>

Overwrite it with this level, or save the level under another name?</source>
        <translation>

Записать этот уровень поверх него или сохранить уровень под другим именем?</translation>
    </message>
    <message>
        <source>

Save the level under another name?</source>
        <translation>

Сохранить уровень под другим именем?</translation>
    </message>
    <message>
        <source>

Overwrite it with this map, or save the map under another name?</source>
        <translation>

Записать эту карту поверх него или сохранить карту под другим именем?</translation>
    </message>
    <message>
        <source>

Save the map under another name?</source>
        <translation>

Сохранить карту под другим именем?</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Перезаписать</translation>
    </message>
    <message>
        <source>New...</source>
        <translation>Создать...</translation>
    </message>
    <message>
        <source>Load a map or level</source>
        <translation>Загрузка карты или уровня</translation>
    </message>
    <message>
        <source>Snake maps and levels (*.snm *.lvl)</source>
        <translation>Карты и уровни змейки (*.snm *.lvl)</translation>
    </message>
    <message>
        <source> (block %1)</source>
        <translation> (блок %1)</translation>
    </message>
    <message>
        <source>   Blocks: %1   Openings: %2   Field: %3 x %4</source>
        <translation>   Блоки: %1   Проходы: %2   Поле: %3 x %4</translation>
    </message>
    <message>
        <source>New board</source>
        <translation>Новая доска</translation>
    </message>
    <message>
        <source>Width (columns):</source>
        <translation>Ширина (столбцов):</translation>
    </message>
    <message>
        <source>Height (rows):</source>
        <translation>Высота (строк):</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Создать</translation>
    </message>
    <message>
        <source>Saved, with notes</source>
        <translation>Сохранено, с замечаниями</translation>
    </message>
    <message>
        <source>An opening goes on the border, the ring of cells around the field: it leads off the field, and leaving the field costs the snake a life.</source>
        <translation>Проход ставится на рамку — кольцо клеток вокруг поля. Он ведёт за пределы поля, а уход с поля стоит змейке жизни.</translation>
    </message>
    <message>
        <source>A map has no border for an opening; save the board as a level (.lvl) first.</source>
        <translation>У карты нет рамки для прохода; сначала сохраните доску как уровень (.lvl).</translation>
    </message>
    <message>
        <source>Save the level</source>
        <translation>Сохранение уровня</translation>
    </message>
    <message>
        <source>The level has changed. Save the changes?</source>
        <translation>Уровень изменён. Сохранить изменения?</translation>
    </message>
    <message>
        <source>Cannot save the level</source>
        <translation>Не удалось сохранить уровень</translation>
    </message>
    <message>
        <source>Cannot load the level</source>
        <translation>Не удалось загрузить уровень</translation>
    </message>
    <message>
        <source>The level was not loaded whole</source>
        <translation>Уровень загружен не весь</translation>
    </message>
    <message>
        <source>Unsaved work cannot be kept for recovery: %1</source>
        <translation>Несохранённую работу не удаётся сберечь для восстановления: %1</translation>
    </message>
    <message>
        <source>An editor ended before this work was saved:

%1
%2 elements, kept %3

Restore it? It comes back unsaved, under its own file name.</source>
        <translation>Редактор завершился, а эта работа не была сохранена:

%1
элементов: %2, сбережена %3

Восстановить её? Она вернётся несохранённой, под именем своего файла.</translation>
    </message>
    <message>
        <source>

The file has changed on disk since: saving will ask before replacing it.</source>
        <translation>

С тех пор файл изменился на диске: перед тем как заменить его, сохранение спросит.</translation>
    </message>
    <message>
        <source>Unsaved work</source>
        <translation>Несохранённая работа</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Отбросить</translation>
    </message>
    <message>
        <source>Keep for later</source>
        <translation>Оставить на потом</translation>
    </message>
    <message>
        <source>ended by signal %1; the unsaved work is kept in %2</source>
        <translation>завершён сигналом %1; несохранённая работа сбережена в %2</translation>
    </message>
    <message>
        <source>A level never saved</source>
        <translation>Уровень, ещё не сохранённый</translation>
    </message>
    <message>
        <source>A map never saved</source>
        <translation>Карта, ещё не сохранённая</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Крупнее</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Мельче</translation>
    </message>
    <message>
        <source>Whole board</source>
        <translation>Вся доска</translation>
    </message>
    <message>
        <source>Each way 1 to %1 cells. A 20 x 20 board can be saved as a map or a level; any other size as a level.</source>
        <translation>В каждую сторону от 1 до %1 клеток. Доску 20 x 20 можно сохранить как карту или как уровень, доску другого размера — как уровень.</translation>
    </message>
    <message>
        <source>A board is 1 to %1 cells each way; %2 is outside that.</source>
        <translation>Доска — от 1 до %1 клеток в каждую сторону; %2 сюда не входит.</translation>
    </message>
</context>
</TS>
