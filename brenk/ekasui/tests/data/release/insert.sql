-- Contents of the reference tables of a new track geometry database and its structure version.
-- Run by the database editor after create.sql, statement by statement in one transaction.

-- ====================================================================================================
-- Structure version and database description
-- ====================================================================================================

-- The version that the programs of this release require. Its date is the day of creation, from which the
-- programs count the age of a database never backed up.
INSERT INTO srv_version (version, date_comp, prog_version) VALUES (1395, CURRENT_DATE, 'create.sql');
INSERT INTO srv_db_info (db_id, description) VALUES (REPLACE(UUID_TO_CHAR(GEN_UUID()), '-', ''), 'Новая база');
INSERT INTO srv_options (default_km_length) VALUES (1000);

-- ====================================================================================================
-- Enumerations
-- ====================================================================================================

-- Sides: the sign of the id is the side (left -1, right +1), as the curve loaders take it.
INSERT INTO enu_side (id, name, s_name) VALUES (-1, 'левая', 'Л');
INSERT INTO enu_side (id, name, s_name) VALUES (0, 'ось пути', 'О');
INSERT INTO enu_side (id, name, s_name) VALUES (1, 'правая', 'П');

-- Direction types: 0 and below are main lines, above 0 station ways.
INSERT INTO enu_dir_type (id, name, s_name, code) VALUES (0, 'Главный ход', 'ГХ', 0);
INSERT INTO enu_dir_type (id, name, s_name, code) VALUES (-1, 'Подъездной путь', 'ПП', -1);
INSERT INTO enu_dir_type (id, name, s_name, code) VALUES (1, 'Станционные пути', 'СТ', 1);
INSERT INTO enu_dir_type (id, name, s_name, code) VALUES (2, 'Пути необщего пользования', 'НП', 2);

-- Train categories: id is the category code of a speed set.
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (0, 'пасс', 'пасс', 0);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (1, 'груз', 'груз', 1);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (2, 'прж', 'прж', 2);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (3, 'ср взв', 'ср взв', 3);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (4, 'сапсан', 'сапсан', 4);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (5, 'стриж', 'стриж', 5);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (6, 'ласточка', 'ласточка', 6);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (7, 'аллегро', 'аллегро', 7);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (8, 'аллегро с нк', 'аллегро с нк', 8);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (9, 'н.эксп.', 'н.эксп.', 9);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (10, 'тальго', 'тальго', 10);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (11, 'груз. до 120', 'груз. до 120', 11);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (12, 'груз. до 140', 'груз. до 140', 12);
INSERT INTO enu_type_train (id, name, s_name, code) VALUES (13, 'эксперимент', 'эксперимент', 13);

-- Plan element kinds, named as the curve writers look them up.
INSERT INTO enu_elem_type (id, name, s_name) VALUES (0, 'Полная прямая', 'ПП');
INSERT INTO enu_elem_type (id, name, s_name) VALUES (1, 'Неполная прямая', 'НП');
INSERT INTO enu_elem_type (id, name, s_name) VALUES (2, 'Сложная прямая', 'СП');
INSERT INTO enu_elem_type (id, name, s_name) VALUES (3, 'Полная кривая', 'ПК');
INSERT INTO enu_elem_type (id, name, s_name) VALUES (4, 'Неполная кривая', 'НК');
INSERT INTO enu_elem_type (id, name, s_name) VALUES (5, 'Съезд на боковой путь', 'СБ');

-- Sections of a repair estimate.
INSERT INTO enu_repair_section_type (id, name, s_name) VALUES (1, 'До ремонта', 'до');
INSERT INTO enu_repair_section_type (id, name, s_name) VALUES (2, 'После ремонта', 'после');

-- Way marker types: s_name is the code the ride writer looks up.
INSERT INTO enu_marker_type (id, name, s_name) VALUES (1, 'Километровый столб', 'КМ');
INSERT INTO enu_marker_type (id, name, s_name) VALUES (2, 'Начало кривой', 'НК');
INSERT INTO enu_marker_type (id, name, s_name) VALUES (3, 'Конец кривой', 'КК');
INSERT INTO enu_marker_type (id, name, s_name) VALUES (5, 'Метка RFID', 'RFID');
INSERT INTO enu_marker_type (id, name, s_name) VALUES (6, 'Метка широты', 'LAT');
INSERT INTO enu_marker_type (id, name, s_name) VALUES (7, 'Метка долготы', 'LONG');
INSERT INTO enu_marker_type (id, name, s_name) VALUES (8, 'Метка GNSS', 'GNSS');

-- Operator mark types: id and number are the type number the car writes; stype is the text the mark lists show.
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (1, 'мост', 'мост', 'мост', 1);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (2, 'радар', 'радар', 'радар', 2);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (3, 'разд. пункт', 'разд. пункт', 'разд. пункт', 3);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (4, 'стрелка', 'стрелка', 'стрелка', 4);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (5, 'км столб', 'км столб', 'км столб', 5);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (6, 'пикет', 'пикет', 'пикет', 6);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (7, 'остряк левый', 'остряк левый', 'остряк левый', 7);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (8, 'остряк правый', 'остряк правый', 'остряк правый', 8);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (9, 'крестовина левая (ппр)', 'крестовина левая (ппр)', 'крестовина левая (ппр)', 9);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (10, 'крестовина правая (ппр)', 'крестовина правая (ппр)', 'крестовина правая (ппр)', 10);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (11, 'без признака', 'без признака', 'без признака', 11);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (12, 'остряк левый (ппр)', 'остряк левый (ппр)', 'остряк левый (ппр)', 12);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (13, 'остряк правый (ппр)', 'остряк правый (ппр)', 'остряк правый (ппр)', 13);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (14, 'накладка левая (ппр)', 'накладка левая (ппр)', 'накладка левая (ппр)', 14);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (15, 'накладка правая (ппр)', 'накладка правая (ппр)', 'накладка правая (ппр)', 15);
INSERT INTO enu_opmark_type (id, name, s_name, stype, number) VALUES (100, 'метка на графике', 'метка на графике', 'метка на графике', 100);

-- Gauge norms in mm.
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (1, '1520', '1520', 1520);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (2, '1524', '1524', 1524);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (3, '1530', '1530', 1530);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (4, '1535', '1535', 1535);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (5, '1540', '1540', 1540);

-- Sleeper types, by the codes of the passport sleeper sections. The ride writer maps its sleeper kinds onto
-- 1, 2, 3 and 17; the passport loaders find 1 and 2 by these names.
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (1, 'ЖБ (до 96)', 'ЖБ (до 96)');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (2, 'ЖБ', 'ЖБ');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (3, 'Дерев.', 'Дерев.');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (4, 'Дерев. сост.', 'Дерев. сост.');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (5, 'Метал.', 'Метал.');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (6, 'Брусья м/д', 'Брусья м/д');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (7, 'Брусья м/жб', 'Брусья м/жб');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (8, 'Метал. поперечины', 'Метал. поперечины');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (9, 'Брусья п. дерев.', 'Брусья п. дерев.');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (10, 'Брусья п. дерев. клееные', 'Брусья п. дерев. клееные');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (11, 'Плиты и блоки жб для пути', 'Плиты и блоки жб для пути');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (12, 'Плиты безбал. мост. полотна', 'Плиты безбал. мост. полотна');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (13, 'Плиты жб стрел.', 'Плиты жб стрел.');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (14, 'Брусья п. жб', 'Брусья п. жб');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (15, 'Шпалы жб пж.', 'Шпалы жб пж.');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (16, 'Комб. решётка', 'Комб. решётка');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (17, 'ЖБ (до 2005)', 'ЖБ (до 2005)');

-- Diameters of the bolt holes in the rails, mm: the passport loaders write 1 for "болт 36мм" and 2 for "болт 40мм".
INSERT INTO enu_norma_diameter (id, name, norma) VALUES (1, 'болт 36мм', '36');
INSERT INTO enu_norma_diameter (id, name, norma) VALUES (2, 'болт 40мм', '40');

-- Repair types that the repair imports write by name or code; the other ids the imports write (0, 10, 11, 16)
-- have no name of their own here.
INSERT INTO enu_repair_type (id, name) VALUES (1, 'Усиленный капитальный ремонт пути');
INSERT INTO enu_repair_type (id, name) VALUES (2, 'Капремонт пути на новых материалах');
INSERT INTO enu_repair_type (id, name) VALUES (3, 'Капремонт пути на старых материалах');
INSERT INTO enu_repair_type (id, name) VALUES (6, 'Усиленный средний ремонт пути');
INSERT INTO enu_repair_type (id, name) VALUES (7, 'Средний ремонт пути');
INSERT INTO enu_repair_type (id, name) VALUES (8, 'Подъемочный ремонт пути');
INSERT INTO enu_repair_type (id, name) VALUES (26, 'Реконструкция пути');

-- Bindings of station object points.
INSERT INTO enu_point_type (id, name, s_name) VALUES (1, 'Начало пути', 'НП');
INSERT INTO enu_point_type (id, name, s_name) VALUES (2, 'Конец пути', 'КП');
INSERT INTO enu_point_type (id, name, s_name) VALUES (3, 'Точка привязки пикетажа', 'ТПП');

-- Kinds of rides: id is the ride type of the ride header.
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (0, 'Рабочий', 'Раб.');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (1, 'Контрольный', 'Контр.');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (2, 'Сверочный', 'Свер.');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (3, 'Дополнительный', 'Доп.');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (4, 'Отладочный', 'Отл.');

-- Instructions by which rides and curves are evaluated: 0 unknown, 1 ЦП-515, 2 ЦДИ-436/р, 3 ЦП-617.
INSERT INTO enu_tsp_515 (id, name, s_name) VALUES (0, 'Неизвестно', 'Неизвестно');
INSERT INTO enu_tsp_515 (id, name, s_name) VALUES (1, 'ЦП-515', 'ЦП-515');
INSERT INTO enu_tsp_515 (id, name, s_name) VALUES (2, 'ЦДИ-436/р', 'ЦДИ-436/р');
INSERT INTO enu_tsp_515 (id, name, s_name) VALUES (3, 'ЦП-617', 'ЦП-617');
INSERT INTO enu_crv_instruction (id, name, s_name) VALUES (0, 'Неизвестно', 'Неизвестно');
INSERT INTO enu_crv_instruction (id, name, s_name) VALUES (1, 'ЦП-515', 'ЦП-515');
INSERT INTO enu_crv_instruction (id, name, s_name) VALUES (2, 'ЦДИ-436/р', 'ЦДИ-436/р');
INSERT INTO enu_crv_instruction (id, name, s_name) VALUES (3, 'ЦП-617', 'ЦП-617');

-- Frog marks of switches and diamond crossings. The GORS CSV tables look a mark up by itype, one row each; the
-- GORS exports and the pages by its mark ("Обрыв" stands for the exports' "Гр.пути"); the packages write the
-- id. The ids 10 to 12 are the diamond crossings (page "Глухие пересечения"), every other id a switch (page
-- "Стрелки"); len is the switch length, m.
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (1, 'Марка не определена', 'н/о', 'Не опред.', 0, 30);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (2, 'Стрелка марки 1/6', '1/6', '1/6', 2, 20);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (3, 'Стрелка марки 1/9', '1/9', '1/9', 3, 31);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (4, 'Стрелка марки 1/11', '1/11', '1/11', 4, 34);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (5, 'Стрелка марки 1/11 пологая', '1/11П', '1/11П', 5, 38);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (6, 'Стрелка марки 1/18', '1/18', '1/18', 6, 54);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (7, 'Стрелка марки 1/18 пологая', '1/18П', '1/18П', 7, 59);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (8, 'Стрелка марки 1/22', '1/22', '1/22', 8, 63);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (9, 'Стрелка марки 1/22 пологая', '1/22П', '1/22П', 9, 68);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (10, 'Глухое пересечение', 'Дв.', 'Дв.', 1, 25);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (11, 'Глухое пересечение марки 1/9', 'Дв. 1/9', 'Дв. 1/9', 11, 25);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (12, 'Глухое пересечение марки 1/11', 'Дв. 1/11', 'Дв. 1/11', 12, 28);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (13, 'Обрыв групповых путей', 'Гр.пути', 'Обрыв', 13, 30);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (14, 'Стрелка тупика', 'Тупик', 'Тупик', 14, 30);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (21, 'Стрелка марки 1/7', '1/7', '1/7', 21, 24);
INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (22, 'Стрелка марки 1/5', '1/5', '1/5', 22, 17);

-- Switch directions by the ids that the imports write from POSH: -1 facing the point, 1 trailing, 0 unknown;
-- name2 is the on-board program's short text.
INSERT INTO enu_switch_dir (id, name, s_name, name2) VALUES (-1, 'Пошёрстная', 'пш', 'пш');
INSERT INTO enu_switch_dir (id, name, s_name, name2) VALUES (0, 'Не определено', 'нет', '');
INSERT INTO enu_switch_dir (id, name, s_name, name2) VALUES (1, 'Противошёрстная', 'прш', 'прш');

-- Way categories: the id is the category number of the packages; 0 where a repair project gives none.
INSERT INTO enu_waycat (id, name, s_name) VALUES (0, 'Без категории', '-');
INSERT INTO enu_waycat (id, name, s_name) VALUES (1, '1 категория', '1');
INSERT INTO enu_waycat (id, name, s_name) VALUES (2, '2 категория', '2');
INSERT INTO enu_waycat (id, name, s_name) VALUES (3, '3 категория', '3');
INSERT INTO enu_waycat (id, name, s_name) VALUES (4, '4 категория', '4');
INSERT INTO enu_waycat (id, name, s_name) VALUES (5, '5 категория', '5');
INSERT INTO enu_waycat (id, name, s_name) VALUES (6, '6 категория', '6');

-- Way classes and line classes 1 to 5 (the EKASUI imports write the number, 0 for an empty one), line groups by
-- the EKASUI letters.
INSERT INTO enu_wayclass (id, name, s_name) VALUES (1, '1 класс', '1');
INSERT INTO enu_wayclass (id, name, s_name) VALUES (2, '2 класс', '2');
INSERT INTO enu_wayclass (id, name, s_name) VALUES (3, '3 класс', '3');
INSERT INTO enu_wayclass (id, name, s_name) VALUES (4, '4 класс', '4');
INSERT INTO enu_wayclass (id, name, s_name) VALUES (5, '5 класс', '5');
INSERT INTO enu_lineclass (id, name, s_name) VALUES (0, 'Класс не задан', '-');
INSERT INTO enu_lineclass (id, name, s_name) VALUES (1, '1 класс линии', '1');
INSERT INTO enu_lineclass (id, name, s_name) VALUES (2, '2 класс линии', '2');
INSERT INTO enu_lineclass (id, name, s_name) VALUES (3, '3 класс линии', '3');
INSERT INTO enu_lineclass (id, name, s_name) VALUES (4, '4 класс линии', '4');
INSERT INTO enu_lineclass (id, name, s_name) VALUES (5, '5 класс линии', '5');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (0, 'Группа не задана', '-');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (1, 'Высокоскоростные', 'В');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (2, 'Скоростные', 'С');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (3, 'Пассажирские', 'П');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (4, 'Грузонапряжённые', 'Г');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (5, 'Особогрузонапряжённые', 'О');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (6, 'Тяжеловесные', 'Т');
INSERT INTO enu_special_lines (id, name, s_name) VALUES (7, 'Малоинтенсивные', 'М');

-- The raised rail of a level norm section: 1 the right one, 3 the left one, 2 none (the page shows side).
INSERT INTO enu_norma_level (id, name, s_name, norma, side) VALUES (1, 'Возвышение правой нити', 'прав', NULL, 'прав');
INSERT INTO enu_norma_level (id, name, s_name, norma, side) VALUES (2, 'Без возвышения', 'нет', 0, 'нет');
INSERT INTO enu_norma_level (id, name, s_name, norma, side) VALUES (3, 'Возвышение левой нити', 'лев', NULL, 'лев');

-- Reasons of temporary speed restrictions by the ids of the EKASUI reason codes (in s_name); 0 any other code.
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (0, 'Прочие причины', '0');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (2, 'Причина с кодом 440', '440');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (3, 'Причина с кодом 512', '512');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (4, 'Причина с кодом 513', '513');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (5, 'Причина с кодом 514', '514');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (6, 'Причина с кодом 515', '515');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (7, 'Причина с кодом 522', '522');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (8, 'Причина с кодом 525', '525');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (9, 'Причина с кодом 550', '550');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (10, 'Причина с кодом 551', '551');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (11, 'Причина с кодом 552', '552');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (12, 'Причина с кодом 553', '553');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (13, 'Причина с кодом 561', '561');
INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (14, 'Причина с кодом 562', '562');

-- Rail types by the ids of the rail-type sections (1, 2, 4 and 5 from the packages' codes 0 to 3);
-- rail_head is the head width, mm.
INSERT INTO enu_rails_type (id, name, s_name, type_of_rail, rail_head) VALUES (1, 'Рельс Р65', 'Р65', 'Р65', 75);
INSERT INTO enu_rails_type (id, name, s_name, type_of_rail, rail_head) VALUES (2, 'Рельс Р50', 'Р50', 'Р50', 72);
INSERT INTO enu_rails_type (id, name, s_name, type_of_rail, rail_head) VALUES (3, 'Рельс Р43', 'Р43', 'Р43', 70);
INSERT INTO enu_rails_type (id, name, s_name, type_of_rail, rail_head) VALUES (4, 'Рельс Р75', 'Р75', 'Р75', 75);
INSERT INTO enu_rails_type (id, name, s_name, type_of_rail, rail_head) VALUES (5, 'Рельс Р38 и легче', 'Р38', 'Р38', 68);

-- Rail fastening types by the ids of the fastening sections (the packages' codes 0 to 10).
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (4, 'Раздельное КБ', 'КБ', 'КБ');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (7, 'Скрепление ЖБР', 'ЖБР', 'ЖБР');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (8, 'Скрепление ЖБР-65Ш', 'ЖБР-65Ш', 'ЖБР-65Ш');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (10, 'Скрепление АРС', 'АРС', 'АРС');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (11, 'Скрепление Пандрол', 'Пандрол', 'Пандрол');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (14, 'Скрепление W-30', 'W-30', 'W-30');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (15, 'Костыльное', 'ДО', 'Костыльное');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (17, 'Скрепление СКЛ', 'СКЛ', 'СКЛ');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (18, 'Скрепление КПП', 'КПП', 'КПП');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (20, 'Скрепление ЖБ', 'ЖБ', 'ЖБ');
INSERT INTO enu_brace_type (id, name, s_name, type_of_brace) VALUES (21, 'Прочее скрепление', 'Прочее', 'Прочее');

-- Distance kinds of the administrative units: 1 track distance, 2 infrastructure distance.
INSERT INTO enu_dist_name (id, name, s_name) VALUES (1, 'ПЧ', 'ПЧ');
INSERT INTO enu_dist_name (id, name, s_name) VALUES (2, 'ИЧ', 'ИЧ');

-- Station objects (the EKASUI imports write 1 switches, 3 insulated joints, 9 artificial structures), parks
-- (3 a station's own) and station ways (2 receiving and departure ways, 8 the others).
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (1, 'Стрелка', 'Стр.', 'Стрелка', 'STR');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (2, 'Светофор', 'Св.', 'Светофор', 'SVET');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (3, 'Изолирующий стык', 'ИС', 'Изостык', 'ISO');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (4, 'Платформа', 'Пл.', 'Платформа', 'PLAT');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (5, 'Переезд', 'Пер.', 'Переезд', 'PER');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (6, 'Здание', 'Зд.', 'Здание', 'ZD');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (7, 'Упор', 'Уп.', 'Упор', 'UP');
INSERT INTO enu_object_type (id, name, s_name, stype, code) VALUES (9, 'Искусственное сооружение', 'ИССО', 'ИССО', 'ISSO');
INSERT INTO enu_park_type (id, name, s_name, ptype) VALUES (1, 'Приёмо-отправочный парк', 'ПО', 'Приёмо-отправочный');
INSERT INTO enu_park_type (id, name, s_name, ptype) VALUES (2, 'Сортировочный парк', 'С', 'Сортировочный');
INSERT INTO enu_park_type (id, name, s_name, ptype) VALUES (3, 'Парк станции', 'Ст', 'Станционный');
INSERT INTO enu_park_type (id, name, s_name, ptype) VALUES (4, 'Грузовой парк', 'Гр', 'Грузовой');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (1, 'Главный путь', 'Гл', 'Главный');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (2, 'Приёмо-отправочный путь', 'ПО', 'Приёмо-отправочный');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (3, 'Сортировочный путь', 'С', 'Сортировочный');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (4, 'Вытяжной путь', 'В', 'Вытяжной');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (5, 'Погрузочно-выгрузочный путь', 'ПВ', 'Погрузочно-выгрузочный');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (6, 'Соединительный путь', 'Сд', 'Соединительный');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (7, 'Ходовой путь', 'Х', 'Ходовой');
INSERT INTO enu_way_type (id, name, s_name, wtype) VALUES (8, 'Прочий путь', 'Пр', 'Прочий');

-- Climate zones of the administrative units (the imports write the zone number, 0 none) and the machines of
-- test runs (the GORS conversion writes 2 to 4 for "обкатка 2" to "обкатка 4").
INSERT INTO enu_climate (id, name, s_name) VALUES (0, 'Не задана', '-');
INSERT INTO enu_climate (id, name, s_name) VALUES (1, '1 климатическая зона', '1');
INSERT INTO enu_climate (id, name, s_name) VALUES (2, '2 климатическая зона', '2');
INSERT INTO enu_climate (id, name, s_name) VALUES (3, '3 климатическая зона', '3');
INSERT INTO enu_climate (id, name, s_name) VALUES (4, '4 климатическая зона', '4');
INSERT INTO enu_machine_type (id, name, s_name) VALUES (2, 'Обкатка 2', 'Обк. 2');
INSERT INTO enu_machine_type (id, name, s_name) VALUES (3, 'Обкатка 3', 'Обк. 3');
INSERT INTO enu_machine_type (id, name, s_name) VALUES (4, 'Обкатка 4', 'Обк. 4');

-- Marks of a repair's overstep lists and the managing slopes of repair projects (uklon in thousandths, 0 none).
INSERT INTO enu_grade (id, name, s_name, cmark) VALUES (1, 'Отлично', 'Отл.', 'Отл.');
INSERT INTO enu_grade (id, name, s_name, cmark) VALUES (2, 'Хорошо', 'Хор.', 'Хор.');
INSERT INTO enu_grade (id, name, s_name, cmark) VALUES (3, 'Удовлетворительно', 'Удовл.', 'Удовл.');
INSERT INTO enu_grade (id, name, s_name, cmark) VALUES (4, 'Неудовлетворительно', 'Неуд.', 'Неуд.');
INSERT INTO enu_manage_uklon (id, name, s_name, uklon) VALUES (0, 'Не задан', '-', 0);
INSERT INTO enu_manage_uklon (id, name, s_name, uklon) VALUES (1, 'Руководящий уклон', 'Рук.', 10);
INSERT INTO enu_manage_uklon (id, name, s_name, uklon) VALUES (2, 'Руководящий уклон', 'Рук.', 15);
INSERT INTO enu_manage_uklon (id, name, s_name, uklon) VALUES (3, 'Руководящий уклон', 'Рук.', 20);

-- Point object kinds that the imports and pages write as fixed ids.
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (26, 'Изолирующий стык', 'ИС', 'Изостык', 26);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (35, 'Тоннель', 'Т', 'Тоннель', 35);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (41, 'Переезд', 'П', 'Переезд', 41);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (100, 'Объект пути', 'О', 'Объект', 100);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (101, 'Километровый столб', 'КМ', 'Км столб', 101);

-- Switches as point objects, by the numbers that the switch imports write (side and direction of the switch).
INSERT INTO enu_point_object_type (id, name, s_name, stype, number, side, reversed) VALUES (9, 'Стрелка прямо, пошёрстная', 'Стр.', 'Стрелка прямо пш', 9, 0, 0);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number, side, reversed) VALUES (10, 'Стрелка прямо, противошёрстная', 'Стр.', 'Стрелка прямо прш', 10, 0, 1);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number, side, reversed) VALUES (11, 'Стрелка влево, пошёрстная', 'Стр.', 'Стрелка влево пш', 11, -1, 0);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number, side, reversed) VALUES (12, 'Стрелка влево, противошёрстная', 'Стр.', 'Стрелка влево прш', 12, -1, 1);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number, side, reversed) VALUES (13, 'Стрелка вправо, пошёрстная', 'Стр.', 'Стрелка вправо пш', 13, 1, 0);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number, side, reversed) VALUES (14, 'Стрелка вправо, противошёрстная', 'Стр.', 'Стрелка вправо прш', 14, 1, 1);

-- Station kinds (the EKASUI station import writes 1) and artificial structure kinds (the imports write 1).
INSERT INTO enu_station_type (id, name, s_name, stype) VALUES (1, 'Станция', 'ст', 'Станция');
INSERT INTO enu_station_type (id, name, s_name, stype) VALUES (2, 'Остановочный пункт', 'о.п.', 'Остановочный пункт');
INSERT INTO enu_station_type (id, name, s_name, stype) VALUES (3, 'Разъезд', 'рзд', 'Разъезд');
INSERT INTO enu_bridge_type (id, name, s_name) VALUES (1, 'Мост', 'М');

-- Model states of measured curves, as the curve writer stores them and the curve lists show them.
INSERT INTO enu_model_status (id, name) VALUES (0, 'Не оценивалась');
INSERT INTO enu_model_status (id, name) VALUES (1, 'Соответствует паспорту');
INSERT INTO enu_model_status (id, name) VALUES (2, 'Требует выправочных работ');
INSERT INTO enu_model_status (id, name) VALUES (3, 'Не соответствует установленной скорости');
INSERT INTO enu_model_status (id, name) VALUES (4, 'Неизвестный статус модели');

-- Overstep types: the id is the kind word that an overstep carries (its low 16 bits the base type, bits 24 to 26
-- the modifiers), the short name the one the overstep lists show. The result writer skips an overstep whose kind
-- has no row here; kind 0 has none.
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (1, 'Уш', 'Уш', 1);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (2, 'Суж', 'Суж', 2);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (3, 'Ошк', 'Ошк', 3);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (4, 'Изн', 'Изн', 4);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (5, 'Пр.лв', 'Пр.лв', 5);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (6, 'Пр.пр', 'Пр.пр', 6);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (7, '3Пр.лв', '3Пр.лв', 7);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (8, '3Пр.пр', '3Пр.пр', 8);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (9, 'У', 'У', 9);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10, 'УР', 'УР', 10);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (11, 'П', 'П', 11);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (12, '3П', '3П', 12);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (13, 'Р', 'Р', 13);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (14, 'Рнр', 'Рнр', 14);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (15, '3Р.лв', '3Р.лв', 15);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16, '3Р.пр', '3Р.пр', 16);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (17, 'Р+Пр', 'Р+Пр', 17);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (18, 'Р+П', 'Р+П', 18);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (19, 'Уск', 'Уск', 19);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (20, 'Уск_ск', 'Уск_ск', 20);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (21, 'Заз.лв', 'Заз.лв', 21);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (22, 'Заз.пр', 'Заз.пр', 22);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (23, 'Сбой ШК', 'Сбой ШК', 23);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (24, 'Сбой пр.лв', 'Сбой пр.лв', 24);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (25, 'Сбой пр.пр', 'Сбой пр.пр', 25);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (26, 'Сбой рихт.лв', 'Сбой рихт.лв', 26);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (27, 'Сбой рихт.пр', 'Сбой рихт.пр', 27);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (28, 'Сбой ур', 'Сбой ур', 28);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (29, 'МО шаблон', 'МО шаблон', 29);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (30, 'МО уровень', 'МО уровень', 30);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (31, 'Р.лв', 'Р.лв', 31);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (32, 'Р.пр', 'Р.пр', 32);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (33, 'Изн.лв', 'Изн.лв', 33);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (34, 'Изн.пр', 'Изн.пр', 34);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (35, 'резерв 35', 'резерв 35', 35);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (36, 'резерв 36', 'резерв 36', 36);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (37, '3Р', '3Р', 37);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (38, '3Рнр', '3Рнр', 38);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (39, 'СЗ.лв', 'СЗ.лв', 39);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (40, 'СЗ.пр', 'СЗ.пр', 40);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (41, 'Сбой изн.лв', 'Сбой изн.лв', 41);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (42, 'Сбой изн.пр', 'Сбой изн.пр', 42);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (43, 'Сбой изн.', 'Сбой изн.', 43);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (44, 'СКО шаблон', 'СКО шаблон', 44);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (45, 'СКО уровень', 'СКО уровень', 45);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (46, 'Сбой ШК ПК', 'Сбой ШК ПК', 46);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (47, 'Сбой пр.лв ПК', 'Сбой пр.лв ПК', 47);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (48, 'Сбой пр.пр ПК', 'Сбой пр.пр ПК', 48);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (49, 'Сбой Р.лв ПК', 'Сбой Р.лв ПК', 49);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (50, 'Сбой Р.пр ПК', 'Сбой Р.пр ПК', 50);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (51, 'Сбой изн. ПК', 'Сбой изн. ПК', 51);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (52, 'Сбой ур. ПК', 'Сбой ур. ПК', 52);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (53, 'Ш10', 'Ш10', 53);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (54, 'К100', 'К100', 54);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (55, 'К60', 'К60', 55);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (56, 'Анп', 'Анп', 56);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (57, 'Аг', 'Аг', 57);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (58, 'Пси', 'Пси', 58);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (59, 'Укл', 'Укл', 59);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (60, 'Откл.', 'Откл.', 60);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (61, 'Пси пк', 'Пси пк', 61);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (62, 'Откл. ШК', 'Откл. ШК', 62);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (63, 'Откл. пр.лв', 'Откл. пр.лв', 63);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (64, 'Откл. пр.пр', 'Откл. пр.пр', 64);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (65, 'Откл. рихт.лв', 'Откл. рихт.лв', 65);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (66, 'Откл. рихт.пр', 'Откл. рихт.пр', 66);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (67, 'Откл. ур', 'Откл. ур', 67);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (68, 'Откл. изн.лв', 'Откл. изн.лв', 68);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (69, 'Откл. изн.пр', 'Откл. изн.пр', 69);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (70, 'Откл. заз.лв', 'Откл. заз.лв', 70);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (71, 'Откл. заз.пр', 'Откл. заз.пр', 71);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (72, 'Откл. заз.магн.лв', 'Откл. заз.магн.лв', 72);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (73, 'Откл. заз.магн.пр', 'Откл. заз.магн.пр', 73);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (74, '3Пр', '3Пр', 74);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (75, 'НПШ', 'НПШ', 75);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (76, 'ПрУ', 'ПрУ', 76);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (77, 'Уобр', 'Уобр', 77);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (78, 'СопрКр', 'СопрКр', 78);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (79, 'Пу.л', 'Пу.л', 79);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (80, 'Пу.пр', 'Пу.пр', 80);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (81, '3Ст', '3Ст', 81);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (82, 'ОУ', 'ОУ', 82);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (83, 'НШ', 'НШ', 83);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (84, 'У150', 'У150', 84);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (85, 'У75', 'У75', 85);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (86, '3РП', '3РП', 86);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (87, '8Пр', '8Пр', 87);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (88, 'Пр ис', 'Пр ис', 88);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (89, 'Пр ис', 'Пр ис', 89);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (90, 'Нер.Проф.', 'Нер.Проф.', 90);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (91, 'Баллы доп.', 'Баллы доп.', 91);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (92, 'Рст', 'Рст', 92);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (93, 'ОШП', 'ОШП', 93);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (94, 'кривая', 'кривая', 94);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (95, 'кривая факт.', 'кривая факт.', 95);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (96, 'ШК>1546 стр.', 'ШК>1546 стр.', 96);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (97, 'крив. изн.', 'крив. изн.', 97);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (98, 'радиус', 'радиус', 98);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (99, 'зазоры', 'зазоры', 99);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (100, 'неровности', 'неровности', 100);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (101, 'Р+Пр.лв', 'Р+Пр.лв', 101);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (102, 'Р+Пр.пр', 'Р+Пр.пр', 102);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (103, 'Рнр+Пр.лв', 'Рнр+Пр.лв', 103);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (104, 'Рнр+Пр.пр', 'Рнр+Пр.пр', 104);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (105, 'Анп на радиусе', 'Анп на радиусе', 105);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (106, 'НПК.л', 'НПК.л', 106);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (107, 'НПК.пр', 'НПК.пр', 107);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (108, 'НПК', 'НПК', 108);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (1079, 'Пу.л', 'Пу.л', 1079);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (1080, 'Пу.пр', 'Пу.пр', 1080);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (1106, 'НПК.л', 'НПК.л', 1106);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (1107, 'НПК.пр', 'НПК.пр', 1107);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10001, 'КПод лв.', 'КПод лв.', 10001);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10002, 'КПод пр.', 'КПод пр.', 10002);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10003, 'КНПК лв.', 'КНПК лв.', 10003);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10004, 'КНПК пр.', 'КНПК пр.', 10004);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10006, 'ПР', 'ПР', 10006);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10011, 'Рнр+П', 'Рнр+П', 10011);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10012, 'Рнр+Пр', 'Рнр+Пр', 10012);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10013, 'Гориз.нер.', 'Гориз.нер.', 10013);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10014, 'Вн.изн лв.', 'Вн.изн лв.', 10014);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10015, 'Вн.изн.пр.', 'Вн.изн.пр.', 10015);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10016, 'МО шаблон (ППР)', 'МО шаблон (ППР)', 10016);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10017, 'МО шаблон (спереди)', 'МО шаблон (спереди)', 10017);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10018, 'МО шаблон (сзади)', 'МО шаблон (сзади)', 10018);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10019, 'СКО шаблон (ППР)', 'СКО шаблон (ППР)', 10019);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10020, 'СКО шаблон (спереди)', 'СКО шаблон (спереди)', 10020);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10021, 'СКО шаблон (сзади)', 'СКО шаблон (сзади)', 10021);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10022, 'Вертик.нер.', 'Вертик.нер.', 10022);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10027, 'ноль ШК', 'ноль ШК', 10027);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10028, 'ноль ШК ППР', 'ноль ШК ППР', 10028);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10029, 'ноль ШК спереди', 'ноль ШК спереди', 10029);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10030, 'ноль ШК сзади', 'ноль ШК сзади', 10030);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10031, 'корреляция ШК', 'корреляция ШК', 10031);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10032, 'корреляция ШК ППР', 'корреляция ШК ППР', 10032);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10033, 'корреляция ШК спереди', 'корреляция ШК спереди', 10033);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10034, 'корреляция ШК сзади', 'корреляция ШК сзади', 10034);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10035, 'отказ ГРК', 'отказ ГРК', 10035);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10036, 'МО шаблон (стандарт)', 'МО шаблон (стандарт)', 10036);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10037, 'СКО шаблон (стандарт)', 'СКО шаблон (стандарт)', 10037);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10038, 'диаметр колеса', 'диаметр колеса', 10038);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10039, 'Пу.л*', 'Пу.л*', 10039);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10040, 'Пу.пр*', 'Пу.пр*', 10040);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10041, 'Пу.л*', 'Пу.л*', 10041);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10042, 'Пу.пр*', 'Пу.пр*', 10042);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10043, 'МО ШГР лв.', 'МО ШГР лв.', 10043);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10044, 'МО ШГР пр.', 'МО ШГР пр.', 10044);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10045, 'СКО ШГР лв.', 'СКО ШГР лв.', 10045);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10046, 'СКО ШГР пр.', 'СКО ШГР пр.', 10046);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10047, 'МО ИНГр лв.', 'МО ИНГр лв.', 10047);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10048, 'МО ИНГр пр.', 'МО ИНГр пр.', 10048);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10049, 'СКО ИНГр лв.', 'СКО ИНГр лв.', 10049);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10050, 'СКО ИНГр пр.', 'СКО ИНГр пр.', 10050);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10051, 'МО Пу.лв.', 'МО Пу.лв.', 10051);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10052, 'МО Пу.пр.', 'МО Пу.пр.', 10052);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10053, 'СКО Пу.лв.', 'СКО Пу.лв.', 10053);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10054, 'СКО Пу.пр.', 'СКО Пу.пр.', 10054);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10055, 'МО ШГР СТД лв.', 'МО ШГР СТД лв.', 10055);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10056, 'МО ШГР СТД пр.', 'МО ШГР СТД пр.', 10056);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10057, 'МО ШГР ППР лв.', 'МО ШГР ППР лв.', 10057);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10058, 'МО ШГР ППР пр.', 'МО ШГР ППР пр.', 10058);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10059, 'МО ИРГр лв.', 'МО ИРГр лв.', 10059);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10060, 'МО ИРГр пр.', 'МО ИРГр пр.', 10060);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10061, 'СКО ИРГр лв.', 'СКО ИРГр лв.', 10061);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10062, 'СКО ИРГр пр.', 'СКО ИРГр пр.', 10062);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10063, 'Плечо БП лв.', 'Плечо БП лв.', 10063);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10064, 'Плечо БП пр.', 'Плечо БП пр.', 10064);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10065, 'ШЯ', 'ШЯ', 10065);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10066, 'МО плеча БП лв.', 'МО плеча БП лв.', 10066);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10067, 'МО плеча БП пр.', 'МО плеча БП пр.', 10067);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10068, 'СКО плеча БП лв.', 'СКО плеча БП лв.', 10068);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10069, 'СКО плеча БП пр.', 'СКО плеча БП пр.', 10069);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10070, 'СКО ШГР СТД лв.', 'СКО ШГР СТД лв.', 10070);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10071, 'СКО ШГР СТД пр.', 'СКО ШГР СТД пр.', 10071);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10072, 'СКО ШГР ППР лв.', 'СКО ШГР ППР лв.', 10072);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10073, 'СКО ШГР ППР пр.', 'СКО ШГР ППР пр.', 10073);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10074, 'МО заполнения ШЯ', 'МО заполнения ШЯ', 10074);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10075, 'СКО заполнения ШЯ', 'СКО заполнения ШЯ', 10075);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10076, 'НПК.л*', 'НПК.л*', 10076);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10077, 'НПК.пр*', 'НПК.пр*', 10077);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10078, 'НПК.л*', 'НПК.л*', 10078);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10079, 'НПК.пр*', 'НПК.пр*', 10079);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10080, 'не заданы установленные скорости', 'не заданы установленные скорости', 10080);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10081, 'Экв.кон.', 'Экв.кон.', 10081);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10082, 'Возв.пр.', 'Возв.пр.', 10082);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (10083, 'Доп.Aнп', 'Доп.Aнп', 10083);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (20001, 'Pde', 'Pde', 20001);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (20002, 'МСУ', 'МСУ', 20002);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (20100, 'УДНг', 'УДНг', 20100);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (20101, 'УДНв', 'УДНв', 20101);
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16777221, 'Пр.лв.', 'Пр.лв.', 16777221);  -- 0x1000005
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16777222, 'Пр.пр.', 'Пр.пр.', 16777222);  -- 0x1000006
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16777225, 'У', 'У', 16777225);  -- 0x1000009
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16777227, 'П', 'П', 16777227);  -- 0x100000B
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16777229, 'Р', 'Р', 16777229);  -- 0x100000D
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (16777230, 'Рнр', 'Рнр', 16777230);  -- 0x100000E
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (33554437, 'Пр.лв.', 'Пр.лв.', 33554437);  -- 0x2000005
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (33554438, 'Пр.пр.', 'Пр.пр.', 33554438);  -- 0x2000006
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (50331653, 'Пр.лв.', 'Пр.лв.', 50331653);  -- 0x3000005
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (50331654, 'Пр.пр.', 'Пр.пр.', 50331654);  -- 0x3000006
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (67108875, 'П', 'П', 67108875);  -- 0x400000B
INSERT INTO enu_oversteps_type (id, name, s_name, code) VALUES (83886091, 'П', 'П', 83886091);  -- 0x500000B
