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

-- Point object kinds that the imports and pages write as fixed ids.
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (26, 'Изолирующий стык', 'ИС', 'Изостык', 26);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (35, 'Тоннель', 'Т', 'Тоннель', 35);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (41, 'Переезд', 'П', 'Переезд', 41);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (100, 'Объект пути', 'О', 'Объект', 100);
INSERT INTO enu_point_object_type (id, name, s_name, stype, number) VALUES (101, 'Километровый столб', 'КМ', 'Км столб', 101);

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
