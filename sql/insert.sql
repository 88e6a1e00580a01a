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

-- Operator mark types: id and number are the type number the car writes.
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (1, 'мост', 'мост', 1);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (2, 'радар', 'радар', 2);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (3, 'разд. пункт', 'разд. пункт', 3);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (4, 'стрелка', 'стрелка', 4);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (5, 'км столб', 'км столб', 5);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (6, 'пикет', 'пикет', 6);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (7, 'остряк левый', 'остряк левый', 7);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (8, 'остряк правый', 'остряк правый', 8);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (9, 'крестовина левая (ппр)', 'крестовина левая (ппр)', 9);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (10, 'крестовина правая (ппр)', 'крестовина правая (ппр)', 10);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (11, 'без признака', 'без признака', 11);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (12, 'остряк левый (ппр)', 'остряк левый (ппр)', 12);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (13, 'остряк правый (ппр)', 'остряк правый (ппр)', 13);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (14, 'накладка левая (ппр)', 'накладка левая (ппр)', 14);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (15, 'накладка правая (ппр)', 'накладка правая (ппр)', 15);
INSERT INTO enu_opmark_type (id, name, s_name, number) VALUES (100, 'метка на графике', 'метка на графике', 100);

-- Gauge norms in mm.
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (1, '1520', '1520', 1520);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (2, '1524', '1524', 1524);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (3, '1530', '1530', 1530);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (4, '1535', '1535', 1535);
INSERT INTO enu_norma_width (id, name, s_name, norma) VALUES (5, '1540', '1540', 1540);

-- Sleeper types; the ids are those that the sleeper kinds of the rides map to.
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (1, 'ЖБШ до 96', 'ЖБШ до 96');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (2, 'ЖБШ', 'ЖБШ');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (3, 'Дерево', 'Дерево');
INSERT INTO enu_crosstie_type (id, name, s_name) VALUES (17, 'ЖБШ до 2005 (К)', 'ЖБШ до 2005 (К)');

-- Bindings of station object points.
INSERT INTO enu_point_type (id, name, s_name) VALUES (1, 'Начало пути', 'НП');
INSERT INTO enu_point_type (id, name, s_name) VALUES (2, 'Конец пути', 'КП');

-- Kinds of rides: id is the ride type of the ride header.
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (0, 'Рабочий', 'Раб');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (1, 'Контрольный', 'Контр');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (2, 'Сверочный', 'Свер');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (3, 'Дополнительный', 'Доп');
INSERT INTO enu_type_of_trail (id, name, s_name) VALUES (4, 'Отладочный', 'Отл');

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
