-- Structure of the track geometry database (Firebird 3, default character set UTF8).
-- Run by the database editor when it creates a database, statement by statement in one transaction;
-- insert.sql fills the reference tables afterwards. Lengths are metres, coordinates are metres along
-- the way (absolute) or kilometre and metre (way coordinates), speeds km/h, track values mm.
-- Every table has a generated id; result tables keep date_comp, the time their row was last written.
-- The passport tables that several roads' EKASUI packages write keep in ekasui_road_id the road whose package
-- stored the row (NULL: stored by another import, or before the column; a GORS package gives its road to the rows
-- it stores on another road's stretch of a way, which their place alone would give to that road), so that a road's
-- package deletes only its own rows (a station boundary is the road's of its station). Every table with the source id of its rows
-- (bpd_id) has an index on it, IDX_<table>_BPD, by which an update package finds the stored rows of its ids.

-- ====================================================================================================
-- Enumerations (reference tables filled by insert.sql)
-- ====================================================================================================

-- enu_side: rail threads and sides of the track (s_name Л, П).
--   Used by the passport loading, the ride result writer, the graphs, the on-board program, the repair
--   program, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE enu_side (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_dir_type: kinds of directions (main lines and others).
--   Used by the database editor and the EKASUI imports.
CREATE TABLE enu_dir_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  code INTEGER
);

-- enu_type_of_trail: kinds of rides.
--   Used by the workstation.
CREATE TABLE enu_type_of_trail (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_tsp_515: instructions by which a ride was decoded.
--   Used by the workstation.
CREATE TABLE enu_tsp_515 (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_crv_instruction: instructions by which curves are evaluated.
--   Used by the workstation.
CREATE TABLE enu_crv_instruction (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_opmark_type: operator mark types; number is the type number the car writes, stype the text the mark
--   lists show, small its short label on the graphs.
--   Used by the ride result writer, the graphs and the workstation.
CREATE TABLE enu_opmark_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  number INTEGER,
  stype VARCHAR(32),
  small VARCHAR(32)
);

-- enu_oversteps_type: overstep types; id is the overstep type code.
--   Used by the ride result writer.
CREATE TABLE enu_oversteps_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  code INTEGER
);

-- enu_corr_kind: kinds of manual overstep corrections.
CREATE TABLE enu_corr_kind (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_corr_reason: reasons of manual overstep corrections.
CREATE TABLE enu_corr_reason (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_corr_reason_metodica: reasons of corrections by the methodology.
CREATE TABLE enu_corr_reason_metodica (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_summ_mark: kilometre ratings.
CREATE TABLE enu_summ_mark (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_grk_mark: kilometre ratings by the GRK estimate.
CREATE TABLE enu_grk_mark (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_type_train: train categories; id is the category code of a speed set.
--   Used by the repair program and the database editor.
CREATE TABLE enu_type_train (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  code INTEGER
);

-- enu_marker_type: way marker types; s_name is the code of the marker type.
--   Used by the ride result writer, the graphs and the ride corrections.
CREATE TABLE enu_marker_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_uskor_type: kinds of body accelerations.
CREATE TABLE enu_uskor_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_width_type: kinds of gauge oversteps of the pulled rails.
CREATE TABLE enu_width_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_gaptype: kinds of rail joints.
CREATE TABLE enu_gaptype (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_nakltype: kinds of joint bars.
CREATE TABLE enu_nakltype (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_elem_type: kinds of plan elements (Полная прямая ... Съезд на боковой путь).
--   Used by the ride result writer and the workstation.
CREATE TABLE enu_elem_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_model_status: states of a model curve.
CREATE TABLE enu_model_status (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_iznos_type: sources of the wear of curves.
CREATE TABLE enu_iznos_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_wear_len: wear classes of wear lengths.
CREATE TABLE enu_wear_len (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_thread_type: rail threads of wear lengths.
CREATE TABLE enu_thread_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_grade: grades of kilometres and curves; cmark is the grade text.
--   Used by the repair program and the database editor.
CREATE TABLE enu_grade (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  cmark VARCHAR(32)
);

-- enu_sssp_grade: grades by the SSSP estimate.
CREATE TABLE enu_sssp_grade (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_grk_grade: grades by the GRK estimate.
CREATE TABLE enu_grk_grade (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_ovr_rep_type: overstep kinds of repair estimates.
CREATE TABLE enu_ovr_rep_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_repair_type: kinds of track repairs.
--   Used by the passport loading, the graphs, the repair program, the database editor and the GORS imports.
CREATE TABLE enu_repair_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_repair_section_type: sections of a repair estimate (До ремонта, После ремонта).
--   Used by the repair program.
CREATE TABLE enu_repair_section_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_manage_uklon: ruling gradients; uklon in per mille, 0 when not given.
--   Used by the repair program and the database editor.
CREATE TABLE enu_manage_uklon (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  uklon DOUBLE PRECISION
);

-- enu_waycat: way categories.
--   Used by the passport loading, the repair program, the database editor, the GORS imports and the EKASUI
--   imports.
CREATE TABLE enu_waycat (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_wayclass: way classes.
--   Used by the database editor.
CREATE TABLE enu_wayclass (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_lineclass: line classes.
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE enu_lineclass (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_special_lines: line specialisations.
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE enu_special_lines (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_norma_width: gauge norms; norma in mm.
--   Used by the passport loading, the graphs, the repair program, the database editor and the GORS imports.
CREATE TABLE enu_norma_width (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  norma DOUBLE PRECISION
);

-- enu_norma_level: cross level norms; norma in mm, side the text of the side it is given for.
--   Used by the passport loading, the graphs, the repair program, the database editor, the GORS imports and
--   the EKASUI imports.
CREATE TABLE enu_norma_level (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  norma DOUBLE PRECISION,
  side VARCHAR(16)
);

-- enu_norma_diameter: bolt hole diameter norms.
--   Used by the passport loading, the graphs, the database editor and the GORS imports.
CREATE TABLE enu_norma_diameter (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  norma VARCHAR(32)
);

-- enu_tempspeed_reason: reasons of temporary speed restrictions.
--   Used by the passport loading, the graphs, the database editor and the EKASUI imports.
CREATE TABLE enu_tempspeed_reason (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_crosstie_type: sleeper types.
--   Used by the ride result writer, the graphs, the database editor, the GORS imports and the EKASUI
--   imports.
CREATE TABLE enu_crosstie_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_ballast_type: ballast types.
CREATE TABLE enu_ballast_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_rails_type: rail types; type_of_rail is the EKASUI text.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE enu_rails_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  type_of_rail VARCHAR(100),
  rail_head INTEGER
);

-- enu_brace_type: rail fastening types; type_of_brace is the EKASUI text.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE enu_brace_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  type_of_brace VARCHAR(100)
);

-- enu_cross_mark: switch frog marks; len is the length of the switch in metres.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE enu_cross_mark (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  mark VARCHAR(32),
  itype INTEGER,
  len DOUBLE PRECISION
);

-- enu_switch_dir: switch directions.
--   Used by the on-board program, the database editor and the EKASUI imports.
CREATE TABLE enu_switch_dir (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  name2 VARCHAR(100)
);

-- enu_point_object_type: kinds of point objects; stype is the display type, number the code.
--   Used by the graphs, the on-board program, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE enu_point_object_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  stype VARCHAR(64),
  number INTEGER,
  length DOUBLE PRECISION,
  side INTEGER,
  reversed INTEGER
);

-- enu_object_type: kinds of station objects.
--   Used by the workstation and the database editor.
CREATE TABLE enu_object_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  stype VARCHAR(64),
  code VARCHAR(255),
  CONSTRAINT UNQ_OBJECT_CODE unique (code),
  CONSTRAINT UNQ_OBJECT_NAME unique (name)
);

-- enu_park_type: kinds of station parks.
--   Used by the database editor.
CREATE TABLE enu_park_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  ptype VARCHAR(32)
);

-- enu_way_type: kinds of station ways.
--   Used by the database editor.
CREATE TABLE enu_way_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  wtype VARCHAR(32)
);

-- enu_point_type: kinds of bindings of station objects (Начало пути ...).
--   Used by the passport loading and the database editor.
CREATE TABLE enu_point_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_station_type: kinds of stations.
--   Used by the database editor and the EKASUI imports.
CREATE TABLE enu_station_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32),
  stype VARCHAR(64)
);

-- enu_dist_name: kinds of track distances.
--   Used by the passport loading, the shared dialogs, the graphs, the report program and the database
--   editor.
CREATE TABLE enu_dist_name (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_climate: climate zones.
CREATE TABLE enu_climate (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_bridge_type: kinds of artificial structures.
CREATE TABLE enu_bridge_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- enu_machine_type: kinds of track machines of test runs.
--   Used by the graphs.
CREATE TABLE enu_machine_type (
  id INTEGER NOT NULL PRIMARY KEY,
  name VARCHAR(255),
  s_name VARCHAR(32)
);

-- ====================================================================================================
-- Administrative structure: roads, divisions, directions, ways, stations
-- ====================================================================================================

-- adm_road: railway roads.
--   Used by the passport loading, the shared dialogs, the workstation, the repair program, the report
--   program, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_road (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  code VARCHAR(255),
  name VARCHAR(255),
  ekasui_id VARCHAR(40),
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  CONSTRAINT UNQ_ROAD_CODE unique (code),
  CONSTRAINT VALID_ROAD_PERIOD check (start_date < end_date),
  CONSTRAINT RCODE_NOT_SPACE check (code is not null and trim(code) <> ''),
  CONSTRAINT RNAME_NOT_SPACE check (name is not null and trim(name) <> '')
);

-- adm_nod: track divisions (НОД) of a road.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_nod (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_road_id BIGINT NOT NULL,
  code VARCHAR(255),
  name VARCHAR(255),
  ekasui_id VARCHAR(40),
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_road_id) REFERENCES adm_road (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_NOD_CODE unique (adm_road_id, code),
  CONSTRAINT VALID_NOD_PERIOD check (start_date < end_date),
  CONSTRAINT NCODE_NOT_SPACE check (code is not null and trim(code) <> ''),
  CONSTRAINT NNAME_NOT_SPACE check (name is not null and trim(name) <> '')
);

-- adm_distantion: track distances (ПЧ) of a road; the division must belong to the same road.
--   Used by the passport loading, the shared dialogs, the graphs, the workstation, the database editor, the
--   GORS imports and the EKASUI imports.
CREATE TABLE adm_distantion (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_road_id BIGINT NOT NULL,
  adm_nod_id BIGINT,
  code VARCHAR(255),
  name VARCHAR(255),
  enu_dist_name_id INTEGER,
  fio VARCHAR(150),
  ekasui_id VARCHAR(40),
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_road_id) REFERENCES adm_road (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_nod_id) REFERENCES adm_nod (id),
  CONSTRAINT UNQ_DISTANTION_CODE unique (adm_road_id, code),
  CONSTRAINT VALID_DISTANTION_NOD_ID check (adm_nod_id is null or exists (select 1 from adm_nod n where n.id = adm_nod_id and n.adm_road_id = adm_distantion.adm_road_id)),
  CONSTRAINT VALID_DISTANTION_PERIOD check (start_date < end_date),
  CONSTRAINT DISTCODE_NOT_SPACE check (code is not null and trim(code) <> ''),
  CONSTRAINT DISTNAME_NOT_SPACE check (name is not null and trim(name) <> '')
);

-- adm_pchu: distance sections (ПЧУ) of a distance.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_pchu (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_distantion_id BIGINT NOT NULL,
  code VARCHAR(255),
  fio VARCHAR(150),
  enu_climate_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_id VARCHAR(40),
  FOREIGN KEY (adm_distantion_id) REFERENCES adm_distantion (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PCHU_CODE unique (adm_distantion_id, code),
  CONSTRAINT PCHUCODE_NOT_SPACE check (code is not null and trim(code) <> '')
);
CREATE INDEX IDX_ADM_PCHU_BPD ON adm_pchu (bpd_id);

-- adm_pd: track master sections (ПД) of a distance section.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_pd (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_pchu_id BIGINT NOT NULL,
  code VARCHAR(255),
  fio VARCHAR(150),
  enu_climate_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_id VARCHAR(40),
  FOREIGN KEY (adm_pchu_id) REFERENCES adm_pchu (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PD_CODE unique (adm_pchu_id, code),
  CONSTRAINT PDCODE_NOT_SPACE check (code is not null and trim(code) <> '')
);
CREATE INDEX IDX_ADM_PD_BPD ON adm_pd (bpd_id);

-- adm_pdb: brigade sections (ПДБ) of a track master section.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_pdb (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_pd_id BIGINT NOT NULL,
  code VARCHAR(255),
  fio VARCHAR(150),
  enu_climate_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_id VARCHAR(40),
  FOREIGN KEY (adm_pd_id) REFERENCES adm_pd (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PDB_CODE unique (adm_pd_id, code),
  CONSTRAINT PDBCODE_NOT_SPACE check (code is not null and trim(code) <> '')
);
CREATE INDEX IDX_ADM_PDB_BPD ON adm_pdb (bpd_id);

-- adm_direction: directions (lines); code is the direction code of the rides.
--   Used by the passport loading, the evaluation, the ride result writer, the shared dialogs, the graphs,
--   the ride corrections, the workstation, the on-board program, the repair program, the report program, the
--   database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_direction (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  code VARCHAR(255),
  name VARCHAR(255),
  enu_dir_type_id INTEGER,
  ekasui_id VARCHAR(40),
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  CONSTRAINT UNQ_DIRECTION_CODE unique (code),
  CONSTRAINT VALID_DIRECTION_PERIOD check (start_date < end_date),
  CONSTRAINT DCODE_NOT_SPACE check (code is not null and trim(code) <> ''),
  CONSTRAINT DNAME_NOT_SPACE check (name is not null and trim(name) <> '')
);

-- adm_way: main ways of a direction; code is the way number.
--   Used by the passport loading, the evaluation, the ride result writer, the shared dialogs, the graphs,
--   the ride corrections, the workstation, the on-board program, the repair program, the report program, the
--   database editor, the GORS imports and the EKASUI imports.
CREATE TABLE adm_way (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_direction_id BIGINT NOT NULL,
  code VARCHAR(255),
  ekasui_id VARCHAR(40),
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_direction_id) REFERENCES adm_direction (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_WAY_CODE unique (adm_direction_id, code),
  CONSTRAINT VALID_WAY_PERIOD check (start_date < end_date),
  CONSTRAINT WCODE_NOT_SPACE check (code is not null and trim(code) <> '')
);

-- adm_station: stations and stops.
--   Used by the passport loading, the ride result writer, the shared dialogs, the graphs, the ride
--   corrections, the workstation, the on-board program, the database editor, the GORS imports and the EKASUI
--   imports.
CREATE TABLE adm_station (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  code VARCHAR(255),
  name VARCHAR(255),
  adm_road_id BIGINT,
  adm_nod_id BIGINT,
  enu_station_type_id INTEGER,
  ekasui_id VARCHAR(40),
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (adm_nod_id) REFERENCES adm_nod (id) ON DELETE SET NULL,
  CONSTRAINT UNQ_STATION_CODE unique (code),
  CONSTRAINT VALID_STATION_PERIOD check (start_date < end_date),
  CONSTRAINT SCODE_NOT_SPACE check (code is not null and trim(code) <> ''),
  CONSTRAINT SNAME_NOT_SPACE check (name is not null and trim(name) <> '')
);

-- adm_ekasui_code: EKASUI way identifiers of a way per road.
--   Used by the passport loading, the GORS imports and the EKASUI imports.
CREATE TABLE adm_ekasui_code (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  adm_road_id BIGINT,
  ekasui_id VARCHAR(40),
  bpd_id INTEGER,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_road_id) REFERENCES adm_road (id) ON DELETE SET NULL
);
CREATE INDEX IDX_ADM_EKASUI_CODE_BPD ON adm_ekasui_code (bpd_id);

-- ====================================================================================================
-- Service tables: structure version, backups, options, import audit
-- ====================================================================================================

-- srv_version: one row per structure version; the newest row carries the dates of the last backup and
--   validation.
--   Used by the libraries and the shared dialogs.
CREATE TABLE srv_version (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  version INTEGER,
  date_comp TIMESTAMP,
  last_backup TIMESTAMP,
  last_check DATE,
  prog_version VARCHAR(255),
  CONSTRAINT UNQ_VERSION_VERSION unique (version)
);

-- srv_backup: one row per backup of the database.
--   Used by the libraries and the shared dialogs.
CREATE TABLE srv_backup (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  time_backup TIMESTAMP,
  path VARCHAR(1000),
  description VARCHAR(1000)
);

-- srv_db_info: the identifier of this database.
--   Used by the libraries.
CREATE TABLE srv_db_info (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  db_id VARCHAR(32),
  description VARCHAR(1000)
);

-- srv_local_folder: the folder through which the ride files of the database are reached.
--   Used by the libraries, the shared dialogs, the workstation and the database editor.
CREATE TABLE srv_local_folder (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  path VARCHAR(1000),
  description VARCHAR(1000)
);

-- srv_options: settings kept in the database.
--   Used by the passport loading, the shared dialogs, the database editor, the GORS imports and the EKASUI
--   imports.
CREATE TABLE srv_options (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  default_km_length INTEGER
);

-- srv_error_types: readable descriptions of the constraints of the database.
--   Used by the repair program.
CREATE TABLE srv_error_types (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  constr_name VARCHAR(64),
  description VARCHAR(1000)
);

-- srv_ekasui: EKASUI package versions imported, per road and entity.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE srv_ekasui (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_road_id BIGINT,
  entity VARCHAR(50),
  ekasui_ver VARCHAR(40),
  import_date TIMESTAMP,
  import_num INTEGER,
  FOREIGN KEY (adm_road_id) REFERENCES adm_road (id) ON DELETE SET NULL
);

-- srv_report: audit rows of passport imports.
--   Used by the GORS imports and the EKASUI imports.
CREATE TABLE srv_report (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  import_num INTEGER,
  entity VARCHAR(50),
  type_bug VARCHAR(1),
  code_bug INTEGER,
  description VARCHAR(1000),
  sql_string VARCHAR(1000),
  adm_way_id BIGINT,
  km INTEGER,
  m INTEGER,
  rowstamp BIGINT,
  update_mode INTEGER,
  version_bd VARCHAR(40),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE SET NULL
);

-- srv_way_change: the time the passport data of a way last changed, kept by the triggers of the passport
--   tables.
CREATE TABLE srv_way_change (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  date_comp TIMESTAMP,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE
);

-- srv_way_hold: the ways that an import keeps until its end, one unsaved row a way in the import's transaction of
--   its hold, which ends without a commit: no row is ever stored. Nothing refers to it, so that the import's own writes
--   of a way never wait for its hold.
CREATE TABLE srv_way_hold (
  adm_way_id BIGINT NOT NULL PRIMARY KEY
);

-- ====================================================================================================
-- Track topology: kilometres, switches, station and administrative sections
-- ====================================================================================================

-- tpl_nst_km_period: validity periods of non-standard kilometres on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_nst_km_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_NON_STD_KM_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_NON_STD_KM_PERIOD check (start_date < end_date)
);

-- tpl_nst_km: non-standard kilometres: len metres from start_m to end_m; abs_start caches the absolute
--   coordinate of (km, start_m), kept by trg_afterins_non_std_km.
--   A kilometre of len 0 without metres is a missing one (a gap in the numbering). Start metre 0 is the
--   kilometre post itself, as the GORS passports write it (the a-priori loading reads it as metre 1).
--   A kilometre may be listed once with its length and once as missing in one period (the GORS passport
--   brings the two lists in one load); the row written last counts (see the coordinates below).
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_nst_km (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_nst_km_period_id BIGINT NOT NULL,
  km INTEGER,
  start_m DOUBLE PRECISION,
  end_m DOUBLE PRECISION,
  len INTEGER,
  abs_start DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (tpl_nst_km_period_id) REFERENCES tpl_nst_km_period (id) ON DELETE CASCADE,
  CONSTRAINT NON_STD_KM_VALUE check (len between 1 and 10000 or (len = 0 and start_m is null and end_m is null)),
  CONSTRAINT NST_KM_START_M check (start_m >= 1 or start_m = 0),
  CONSTRAINT VALID_NST_KM check (end_m > start_m)
);
CREATE INDEX IDX_TPL_NST_KM_BPD ON tpl_nst_km (bpd_id);
-- At most one row with a length and one missing row of a kilometre in a period.
CREATE UNIQUE INDEX UNQ_NON_STD_KM ON tpl_nst_km
  COMPUTED BY (tpl_nst_km_period_id || '/' || km || IIF(len = 0, '/missing', '/length'));
CREATE INDEX IDX_NON_STD_KM_KM ON tpl_nst_km (tpl_nst_km_period_id, km);

-- tpl_switch_period: validity periods of switches on a way.
--   Used by the passport loading, the on-board program, the database editor, the GORS imports and the EKASUI
--   imports.
CREATE TABLE tpl_switch_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SWITCH_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_SWITCH_PERIOD check (start_date < end_date)
);

-- tpl_switch: switches at (km, m).
--   Used by the passport loading, the graphs, the on-board program, the database editor, the GORS imports
--   and the EKASUI imports.
CREATE TABLE tpl_switch (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_switch_period_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  num VARCHAR(32),
  name2 VARCHAR(100),
  enu_cross_mark_id INTEGER,
  enu_side_id INTEGER,
  enu_switch_dir_id INTEGER,
  enu_point_object_type_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (tpl_switch_period_id) REFERENCES tpl_switch_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SWITCH unique (tpl_switch_period_id, km, m)
);
CREATE INDEX IDX_TPL_SWITCH_BPD ON tpl_switch (bpd_id);

-- tpl_station_section_period: validity periods of station boundaries on a way.
--   Used by the passport loading, the graphs, the on-board program, the database editor, the GORS imports
--   and the EKASUI imports.
CREATE TABLE tpl_station_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_STATION_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_STATION_SECTION_PERIOD check (start_date < end_date)
);

-- tpl_peregon: stretches between stations of a station boundary period.
--   Used by the graphs.
CREATE TABLE tpl_peregon (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_station_section_period_id BIGINT NOT NULL,
  name VARCHAR(255),
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (tpl_station_section_period_id) REFERENCES tpl_station_section_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_TPL_PEREGON_BPD ON tpl_peregon (bpd_id);

-- tpl_station_section: station boundaries with the axis of the station.
--   Used by the passport loading, the graphs, the on-board program, the database editor, the GORS imports
--   and the EKASUI imports.
CREATE TABLE tpl_station_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_station_section_period_id BIGINT NOT NULL,
  adm_station_id BIGINT,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  axis_km INTEGER,
  axis_m DOUBLE PRECISION,
  enu_point_object_type_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (tpl_station_section_period_id) REFERENCES tpl_station_section_period (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_station_id) REFERENCES adm_station (id),
  CONSTRAINT UNQ_STATION_SECTION unique (tpl_station_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_STATION_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_TPL_STATION_SECTION_BPD ON tpl_station_section (bpd_id);

-- tpl_dist_section_period: validity periods of distance boundaries on a way.
--   Used by the passport loading, the shared dialogs, the workstation, the repair program, the report
--   program, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_dist_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_DISTANTION_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_DISTANTION_SECTION_PERIOD check (start_date < end_date)
);

-- tpl_dist_section: boundaries of the track distances (ПЧ) along a way.
--   Used by the passport loading, the shared dialogs, the graphs, the workstation, the database editor, the
--   GORS imports and the EKASUI imports.
CREATE TABLE tpl_dist_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_dist_section_period_id BIGINT NOT NULL,
  adm_distantion_id BIGINT,
  enu_dist_name_id INTEGER,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (tpl_dist_section_period_id) REFERENCES tpl_dist_section_period (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_distantion_id) REFERENCES adm_distantion (id),
  CONSTRAINT UNQ_DISTNATION_SECTION unique (tpl_dist_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_DISTANTION_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_TPL_DIST_SECTION_BPD ON tpl_dist_section (bpd_id);

-- tpl_pchu_section_period: validity periods of distance section (ПЧУ) boundaries on a way.
--   Used by the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_pchu_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PCHU_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_PCHU_SECTION_PERIOD check (start_date < end_date)
);

-- tpl_pchu_section: boundaries of the distance sections along a way.
--   Used by the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_pchu_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_pchu_section_period_id BIGINT NOT NULL,
  adm_pchu_id BIGINT,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (tpl_pchu_section_period_id) REFERENCES tpl_pchu_section_period (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_pchu_id) REFERENCES adm_pchu (id),
  CONSTRAINT UNQ_PCHU_SECTION unique (tpl_pchu_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_PCHU_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_TPL_PCHU_SECTION_BPD ON tpl_pchu_section (bpd_id);

-- tpl_pd_section_period: validity periods of track master section (ПД) boundaries on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_pd_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PD_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_PD_SECTION_PERIOD check (start_date < end_date)
);

-- tpl_pd_section: boundaries of the track master sections along a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_pd_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_pd_section_period_id BIGINT NOT NULL,
  adm_pd_id BIGINT,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (tpl_pd_section_period_id) REFERENCES tpl_pd_section_period (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_pd_id) REFERENCES adm_pd (id),
  CONSTRAINT UNQ_PD_SECTION unique (tpl_pd_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_PD_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_TPL_PD_SECTION_BPD ON tpl_pd_section (bpd_id);

-- tpl_pdb_section_period: validity periods of brigade section (ПДБ) boundaries on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_pdb_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PDB_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_PDB_SECTION_PERIOD check (start_date < end_date)
);

-- tpl_pdb_section: boundaries of the brigade sections along a way.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE tpl_pdb_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  tpl_pdb_section_period_id BIGINT NOT NULL,
  adm_pdb_id BIGINT,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (tpl_pdb_section_period_id) REFERENCES tpl_pdb_section_period (id) ON DELETE CASCADE,
  FOREIGN KEY (adm_pdb_id) REFERENCES adm_pdb (id),
  CONSTRAINT UNQ_PDB_SECTION unique (tpl_pdb_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_PDB_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_TPL_PDB_SECTION_BPD ON tpl_pdb_section (bpd_id);

-- ====================================================================================================
-- Passport data of main ways (a-priori information)
-- ====================================================================================================

-- apr_speed_period: validity periods of speeds by order; speed1 passenger, speed2 freight, speed3 empty
--   freight, km/h on a way.
--   Used by the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_speed_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SPEED_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_SPEED_PERIOD check (start_date < end_date)
);

-- apr_speed: speeds by order; speed1 passenger, speed2 freight, speed3 empty freight, km/h.
--   Used by the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_speed (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_speed_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_speed_period_id) REFERENCES apr_speed_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SPEED unique (apr_speed_period_id, start_km, start_m),
  CONSTRAINT CHECK_SPEED_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT CHECK_APR_SPEED_SPEEDS_VALUE check (speed1 <= 160 and speed2 <= 160 and speed3 <= 90)
);
CREATE INDEX IDX_APR_SPEED_BPD ON apr_speed (bpd_id);

-- apr_speed_tr_period: validity periods of speeds of one train category on a way.
--   Used by the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_speed_tr_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SPEED_TR_PERIOD unique (adm_way_id, enu_type_train_id, start_date),
  CONSTRAINT VALID_SPEED_TR_PERIOD check (start_date < end_date)
);

-- apr_speed_tr: speeds by order for one train category, km/h.
--   Used by the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_speed_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_speed_tr_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  speed INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_speed_tr_period_id) REFERENCES apr_speed_tr_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_SPEED_TR unique (apr_speed_tr_period_id, start_km, start_m),
  CONSTRAINT CHECK_APR_SPEED_TR check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT CHECK_SPEED_TR_SPEED_VALUE check (speed <= 350)
);
CREATE INDEX IDX_APR_SPEED_TR_BPD ON apr_speed_tr (bpd_id);

-- apr_tempspeed_period: validity periods of temporary speed restrictions, km/h on a way.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_tempspeed_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_TEMPSPEED_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_TEMPSPEED_PERIOD check (start_date <= end_date)
);

-- apr_tempspeed: temporary speed restrictions, km/h.
--   Used by the passport loading, the graphs, the database editor and the EKASUI imports.
CREATE TABLE apr_tempspeed (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_tempspeed_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  enu_tempspeed_reason_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_tempspeed_period_id) REFERENCES apr_tempspeed_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_TEMPSPEED unique (apr_tempspeed_period_id, start_km, start_m),
  CONSTRAINT CHECK_TEMPSPEED_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT CHECK_APR_TEMPSPEED_V_VALUE check (speed1 <= 140 and speed2 <= 90 and speed3 <= 90)
);
CREATE INDEX IDX_APR_TEMPSPEED_BPD ON apr_tempspeed (bpd_id);

-- apr_norma_width_period: validity periods of gauge norms on straight track on a way.
--   Used by the passport loading, the database editor and the GORS imports.
CREATE TABLE apr_norma_width_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_WIDTH_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_WIDTH_PERIOD check (start_date < end_date)
);

-- apr_norma_width: gauge norms on straight track.
--   Used by the passport loading, the graphs, the database editor and the GORS imports.
CREATE TABLE apr_norma_width (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_norma_width_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_norma_width_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (apr_norma_width_period_id) REFERENCES apr_norma_width_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_WIDTH unique (apr_norma_width_period_id, start_km, start_m),
  CONSTRAINT CHECK_WIDTH_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_NORMA_WIDTH_BPD ON apr_norma_width (bpd_id);

-- apr_norma_level_period: validity periods of cross level norms on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_norma_level_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_NLEVEL_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_NLEVEL_PERIOD check (start_date < end_date)
);

-- apr_norma_level: cross level norms.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_norma_level (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_norma_level_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_norma_level_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_norma_level_period_id) REFERENCES apr_norma_level_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_NLEVEL unique (apr_norma_level_period_id, start_km, start_m),
  CONSTRAINT CHECK_NLEVEL_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_NORMA_LEVEL_BPD ON apr_norma_level (bpd_id);

-- apr_waycat_period: validity periods of way categories on a way.
--   Used by the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_waycat_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CATEGORY_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_CATEGORY_PERIOD check (start_date < end_date)
);

-- apr_waycat: way categories.
--   Used by the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_waycat (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_waycat_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_waycat_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_waycat_period_id) REFERENCES apr_waycat_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CATEGORY unique (apr_waycat_period_id, start_km, start_m),
  CONSTRAINT CHECK_CATEGORY_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_WAYCAT_BPD ON apr_waycat (bpd_id);

-- apr_wayclass_period: validity periods of way classes on a way.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_wayclass_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CLASS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_CLASS_PERIOD check (start_date < end_date)
);

-- apr_wayclass: way classes.
--   Used by the passport loading, the graphs, the database editor and the EKASUI imports.
CREATE TABLE apr_wayclass (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_wayclass_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_wayclass_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_wayclass_period_id) REFERENCES apr_wayclass_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CLASS unique (apr_wayclass_period_id, start_km, start_m),
  CONSTRAINT CHECK_CLASS_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_WAYCLASS_BPD ON apr_wayclass (bpd_id);

-- apr_boltslot_period: validity periods of bolt hole diameters of joints on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_boltslot_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_BOLTSLOT_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_BOLTSLOT_PERIOD check (start_date < end_date)
);

-- apr_boltslot: bolt hole diameters of joints.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_boltslot (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_boltslot_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_norma_diameter_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_boltslot_period_id) REFERENCES apr_boltslot_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_BOLTSLOT unique (apr_boltslot_period_id, start_km, start_m),
  CONSTRAINT CHECK_BOLTSLOT_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_BOLTSLOT_BPD ON apr_boltslot (bpd_id);

-- apr_crossings_period: validity periods of level crossings; len in metres on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_crossings_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CROSSINGS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_CROSSINGS_PERIOD check (start_date < end_date)
);

-- apr_crossings: level crossings; len in metres.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_crossings (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_crossings_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  name VARCHAR(255),
  len DOUBLE PRECISION,
  km INTEGER,
  m DOUBLE PRECISION,
  enu_side_id INTEGER,
  enu_point_object_type_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_crossings_period_id) REFERENCES apr_crossings_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CROSSINGS unique (apr_crossings_period_id, start_km, start_m),
  CONSTRAINT CHECK_CROSSINGS_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_CROSSINGS_BPD ON apr_crossings (bpd_id);

-- apr_profmarks_period: validity periods of passport profile marks (km, m, profil) on a way.
--   Used by the passport loading and the database editor.
CREATE TABLE apr_profmarks_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PROFMARKS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_PROFMARKS_PERIOD check (start_date < end_date)
);

-- apr_profmarks: passport profile marks; profil is the design height of the profile at the mark, cm.
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE apr_profmarks (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_profmarks_period_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  profil DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (apr_profmarks_period_id) REFERENCES apr_profmarks_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PROFMARKS unique (apr_profmarks_period_id, km, m)
);
CREATE INDEX IDX_APR_PROFMARKS_BPD ON apr_profmarks (bpd_id);

-- apr_crosstie_period: validity periods of sleeper types on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_crosstie_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CROSSTIE_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_CROSSTIE_PERIOD check (start_date < end_date)
);

-- apr_crosstie: sleeper types.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_crosstie (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_crosstie_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_crosstie_type_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_crosstie_period_id) REFERENCES apr_crosstie_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CROSSTIE unique (apr_crosstie_period_id, start_km, start_m),
  CONSTRAINT CHECK_CROSSTIE_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_CROSSTIE_BPD ON apr_crosstie (bpd_id);

-- apr_straight_side_period: validity periods of reference thread on straight track on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_straight_side_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_STRAIGHT_SIDE_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_STRAIGHT_SIDE_PERIOD check (start_date < end_date)
);

-- apr_straight_side: reference thread on straight track.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_straight_side (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_straight_side_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_side_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_straight_side_period_id) REFERENCES apr_straight_side_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_STRAIGHT_SIDE unique (apr_straight_side_period_id, start_km, start_m),
  CONSTRAINT CHECK_STRAIGHT_SIDE_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_STRAIGHT_SIDE_BPD ON apr_straight_side (bpd_id);

-- apr_check_sections_period: validity periods of check sections with their passport means and standard
--   deviations (mm) on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_check_sections_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CHECK_SECTIONS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_CHECK_SECTIONS_PERIOD check (start_date < end_date)
);

-- apr_check_sections: check sections with their passport means and standard deviations (mm).
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_check_sections (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_check_sections_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  avg_width DOUBLE PRECISION,
  sko_width DOUBLE PRECISION,
  avg_level DOUBLE PRECISION,
  sko_level DOUBLE PRECISION,
  podukl_mo DOUBLE PRECISION,
  podukl_sko DOUBLE PRECISION,
  r_podukl_mo DOUBLE PRECISION,
  r_podukl_sko DOUBLE PRECISION,
  shgr_mo DOUBLE PRECISION,
  shgr_sko DOUBLE PRECISION,
  r_shgr_mo DOUBLE PRECISION,
  r_shgr_sko DOUBLE PRECISION,
  izn_ng_mo DOUBLE PRECISION,
  izn_ng_sko DOUBLE PRECISION,
  r_izn_ng_mo DOUBLE PRECISION,
  r_izn_ng_sko DOUBLE PRECISION,
  plecho_mo DOUBLE PRECISION,
  plecho_sko DOUBLE PRECISION,
  r_plecho_mo DOUBLE PRECISION,
  r_plecho_sko DOUBLE PRECISION,
  box_mo DOUBLE PRECISION,
  box_sko DOUBLE PRECISION,
  dkol_mo DOUBLE PRECISION,
  dkol_sko DOUBLE PRECISION,
  gab_mo DOUBLE PRECISION,
  gab_sko DOUBLE PRECISION,
  r_gab_mo DOUBLE PRECISION,
  r_gab_sko DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_check_sections_period_id) REFERENCES apr_check_sections_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CHECK_SECTIONS unique (apr_check_sections_period_id, start_km, start_m),
  CONSTRAINT CHECK_CHECK_SECTIONS check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT AVG_WIDTH_VALUE check (avg_width between 1500 and 1600),
  CONSTRAINT AVG_LEVEL_VALUE check (avg_level between -200 and 200),
  CONSTRAINT SKO_WIDTH_VALUE check (sko_width >= 0),
  CONSTRAINT SKO_LEVEL_VALUE check (sko_level >= 0)
);
CREATE INDEX IDX_APR_CHECK_SECTIONS_BPD ON apr_check_sections (bpd_id);

-- apr_long_rails_period: validity periods of welded rail strings; num is the string number on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_long_rails_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_LONG_RAILS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_LONG_RAILS_PERIOD check (start_date < end_date)
);

-- apr_long_rails: welded rail strings of each rail (enu_side_id 1 right, -1 left); num is the string number,
--   one blank where the passport gives none, so that a number is unique only with its rail and start.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_long_rails (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_long_rails_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  num VARCHAR(32),
  name VARCHAR(255),
  enu_side_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_long_rails_period_id) REFERENCES apr_long_rails_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_LONG_RAILS unique (apr_long_rails_period_id, enu_side_id, start_km, start_m),
  CONSTRAINT CHECK_LONG_RAILS_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT UNQ_LONG_MARKS unique (apr_long_rails_period_id, enu_side_id, num, start_km, start_m)
);
CREATE INDEX IDX_APR_LONG_RAILS_BPD ON apr_long_rails (bpd_id);

-- apr_rails_sections_period: validity periods of rail types along the way on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_rails_sections_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_RAILS_SECTIONS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_RAILS_SECTIONS_PERIOD check (start_date < end_date)
);

-- apr_rails_sections: rail types along the way.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_rails_sections (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_rails_sections_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_rails_type_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_rails_sections_period_id) REFERENCES apr_rails_sections_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_RAILS_SECTIONS unique (apr_rails_sections_period_id, start_km, start_m),
  CONSTRAINT CHECK_RAILS_SECTIONS check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_RAILS_SECTIONS_BPD ON apr_rails_sections (bpd_id);

-- apr_rails_brace_period: validity periods of rail fastening types along the way on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_rails_brace_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_RAILS_BRACE_PERIOD unique (adm_way_id, start_date)
);

-- apr_rails_brace: rail fastening types along the way.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_rails_brace (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_rails_brace_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_brace_type_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_rails_brace_period_id) REFERENCES apr_rails_brace_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_RAILS_BRACE_BPD ON apr_rails_brace (bpd_id);

-- apr_cham_joint_period: validity periods of rail expansion joints on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_cham_joint_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_CHAM_JOINT_PERIOD unique (adm_way_id, start_date)
);

-- apr_cham_joint: rail expansion joints.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_cham_joint (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_cham_joint_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  name VARCHAR(255),
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_cham_joint_period_id) REFERENCES apr_cham_joint_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_CHAM_JOINT_BPD ON apr_cham_joint (bpd_id);

-- apr_insulated_joint_period: validity periods of insulated joints at (km, m) on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_insulated_joint_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_INSULATED_JOINT_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_INSULATED_JOINT_PERIOD check (start_date < end_date)
);

-- apr_insulated_joint: insulated joints at (km, m).
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_insulated_joint (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_insulated_joint_period_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  enu_side_id INTEGER,
  enu_point_object_type_id INTEGER,
  name VARCHAR(255),
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_insulated_joint_period_id) REFERENCES apr_insulated_joint_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_INSULATED_JOINT unique (apr_insulated_joint_period_id, km, m, enu_side_id)
);
CREATE INDEX IDX_APR_INSULATED_JOINT_BPD ON apr_insulated_joint (bpd_id);

-- apr_gnss_period: validity periods of satellite reference points on a way.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_gnss_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_GNSS_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_GNSS_PERIOD check (start_date < end_date)
);

-- apr_gnss: satellite reference points.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_gnss (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_gnss_period_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  name VARCHAR(255),
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_gnss_period_id) REFERENCES apr_gnss_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_GNSS unique (apr_gnss_period_id, km, m)
);
CREATE INDEX IDX_APR_GNSS_BPD ON apr_gnss (bpd_id);

-- apr_rfid_period: validity periods of RFID tags at (km, m) on a way.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_rfid_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_RFID_PERIOD unique (adm_way_id, start_date)
);

-- apr_rfid: RFID tags at (km, m).
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_rfid (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_rfid_period_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  name VARCHAR(255),
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_rfid_period_id) REFERENCES apr_rfid_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_RFID_BPD ON apr_rfid (bpd_id);

-- apr_deform_subgrade_period: validity periods of deformations of the subgrade on a way.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_deform_subgrade_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_DEFORM_SUBGRADE_PERIOD unique (adm_way_id, start_date)
);

-- apr_deform_subgrade: deformations of the subgrade.
--   Used by the passport loading, the database editor and the EKASUI imports.
CREATE TABLE apr_deform_subgrade (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_deform_subgrade_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  comment VARCHAR(1000),
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (apr_deform_subgrade_period_id) REFERENCES apr_deform_subgrade_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_DEFORM_SUBGRADE_BPD ON apr_deform_subgrade (bpd_id);

-- apr_traffic_period: validity periods of traffic intensity sections on a way.
--   Used by the passport loading and the database editor.
CREATE TABLE apr_traffic_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_TRAFFIC_PERIOD unique (adm_way_id, start_date)
);

-- apr_traffic: traffic intensity sections; traffic in million gross tonnes.
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE apr_traffic (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_traffic_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  traffic DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (apr_traffic_period_id) REFERENCES apr_traffic_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_TRAFFIC_BPD ON apr_traffic (bpd_id);

-- apr_point_to_object_period: validity periods of point objects of main ways on a way.
--   Used by the database editor.
CREATE TABLE apr_point_to_object_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_POINT_TO_OBJECT_PERIOD unique (adm_way_id, start_date)
);

-- apr_point_to_object: point objects of main ways.
--   Used by the graphs and the database editor.
CREATE TABLE apr_point_to_object (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_point_to_object_period_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  enu_point_object_type_id INTEGER,
  name VARCHAR(255),
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (apr_point_to_object_period_id) REFERENCES apr_point_to_object_period (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_POINT_TO_OBJECT_BPD ON apr_point_to_object (bpd_id);

-- apr_curve_period: validity periods of passport curves: plan from crv_start to crv_end, level from
--   lvl_start to lvl_end on a way.
--   Used by the passport loading and the database editor.
CREATE TABLE apr_curve_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_CURVE_PERIOD check (start_date < end_date)
);

-- apr_curve: passport curves: plan from crv_start to crv_end, level from lvl_start to lvl_end.
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE apr_curve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_curve_period_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  angle DOUBLE PRECISION,
  crv_start_km INTEGER,
  crv_start_m DOUBLE PRECISION,
  crv_end_km INTEGER,
  crv_end_m DOUBLE PRECISION,
  lvl_start_km INTEGER,
  lvl_start_m DOUBLE PRECISION,
  lvl_end_km INTEGER,
  lvl_end_m DOUBLE PRECISION,
  latitude_start DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (apr_curve_period_id) REFERENCES apr_curve_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE unique (apr_curve_period_id, crv_start_km, crv_start_m),
  CONSTRAINT CHECK_CURVE_SECTION check (crv_start_km < crv_end_km or (crv_start_km = crv_end_km and crv_start_m < crv_end_m))
);
CREATE INDEX IDX_APR_CURVE_BPD ON apr_curve (bpd_id);

-- apr_elcurve: circular parts of a passport curve: radius m, lvl mm, width and wear norms mm, lengths m.
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE apr_elcurve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_curve_id BIGINT NOT NULL,
  radius DOUBLE PRECISION,
  lvl DOUBLE PRECISION,
  width DOUBLE PRECISION,
  wear DOUBLE PRECISION,
  crv_start_km INTEGER,
  crv_start_m DOUBLE PRECISION,
  crv_len DOUBLE PRECISION,
  lvl_start_km INTEGER,
  lvl_start_m DOUBLE PRECISION,
  lvl_len DOUBLE PRECISION,
  latitude_start DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  per_crv_1 DOUBLE PRECISION,
  per_crv_2 DOUBLE PRECISION,
  per_lvl_1 DOUBLE PRECISION,
  per_lvl_2 DOUBLE PRECISION,
  FOREIGN KEY (apr_curve_id) REFERENCES apr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCURVE unique (apr_curve_id, crv_start_km, crv_start_m),
  CONSTRAINT APR_ELCURVE_RADIUS check (radius > 0),
  CONSTRAINT APR_ELCURVE_IZNOS check (wear >= 0),
  CONSTRAINT APR_ELCURVE_CRVLEN check (crv_len >= 0),
  CONSTRAINT APR_ELCURVE_LVLLEN check (lvl_len >= 0),
  CONSTRAINT APR_ELCURVE_LVL_VALUE check (lvl <= 150),
  CONSTRAINT CHECK_ELCURVE_SECTION check (crv_len is null or crv_len > 0)
);

-- apr_ekasui_curve: curves of the EKASUI passport of a way (napr the side, changedate as delivered).
--   Used by the EKASUI imports.
CREATE TABLE apr_ekasui_curve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_ekasui_code_id BIGINT NOT NULL,
  curve_id VARCHAR(40),
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  len DOUBLE PRECISION,
  radius DOUBLE PRECISION,
  napr INTEGER,
  changedate VARCHAR(40),
  FOREIGN KEY (adm_ekasui_code_id) REFERENCES adm_ekasui_code (id) ON DELETE CASCADE
);

-- apr_crv_points: EKASUI curve break points; ptype 0 plan (riht radius, shab gauge norm, izn wear norm), 1
--   level (urov).
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE apr_crv_points (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  ptype VARCHAR(32),
  km INTEGER,
  m DOUBLE PRECISION,
  riht DOUBLE PRECISION,
  shab DOUBLE PRECISION,
  izn DOUBLE PRECISION,
  urov DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE
);
CREATE INDEX IDX_APR_CRV_POINTS_BPD ON apr_crv_points (bpd_id);

-- apr_zline_period: validity periods of the passport zero lines on a way.
--   Used by the passport loading, the graphs, the database editor and the GORS imports.
CREATE TABLE apr_zline_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ZLINE_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_ZLINE_PERIOD check (start_date < end_date)
);

-- apr_zline_plan: passport zero line of plan: one circular part with its transitions.
--   Used by the passport loading, the graphs, the database editor and the GORS imports.
CREATE TABLE apr_zline_plan (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_zline_period_id BIGINT NOT NULL,
  crv_start_km INTEGER,
  crv_start_m DOUBLE PRECISION,
  crv_end_km INTEGER,
  crv_end_m DOUBLE PRECISION,
  crv_len_1 DOUBLE PRECISION,
  crv_len_2 DOUBLE PRECISION,
  radius DOUBLE PRECISION,
  width DOUBLE PRECISION,
  wear DOUBLE PRECISION,
  enu_side_id INTEGER,
  FOREIGN KEY (apr_zline_period_id) REFERENCES apr_zline_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_ZLINE_PLAN unique (apr_zline_period_id, crv_start_km, crv_start_m),
  CONSTRAINT CHECK_APR_ZLINE_PLAN check (crv_start_km < crv_end_km or (crv_start_km = crv_end_km and crv_start_m < crv_end_m))
);

-- apr_zline_level: passport zero line of level: one part with its transitions.
--   Used by the passport loading, the graphs, the database editor and the GORS imports.
CREATE TABLE apr_zline_level (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  apr_zline_period_id BIGINT NOT NULL,
  lvl_start_km INTEGER,
  lvl_start_m DOUBLE PRECISION,
  lvl_end_km INTEGER,
  lvl_end_m DOUBLE PRECISION,
  lvl_len_1 DOUBLE PRECISION,
  lvl_len_2 DOUBLE PRECISION,
  lvl DOUBLE PRECISION,
  FOREIGN KEY (apr_zline_period_id) REFERENCES apr_zline_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_APR_ZLINE_LEVEL unique (apr_zline_period_id, lvl_start_km, lvl_start_m),
  CONSTRAINT CHECK_APR_ZLINE_LEVEL check (lvl_start_km < lvl_end_km or (lvl_start_km = lvl_end_km and lvl_start_m < lvl_end_m))
);

-- apr_lineclass: line classes and specialisations of a way.
--   Used by the passport loading, the graphs, the database editor and the EKASUI imports.
CREATE TABLE apr_lineclass (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_lineclass_id INTEGER,
  enu_special_lines_id INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CLLINE unique (adm_way_id, start_km, start_m),
  CONSTRAINT CHECK_CLLINE_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_APR_LINECLASS_BPD ON apr_lineclass (bpd_id);

-- apr_testrun: test-run sections after track machines with their speed limits, km/h.
--   Used by the passport loading, the graphs and the GORS imports.
CREATE TABLE apr_testrun (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  enu_machine_type_id INTEGER,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  rowstamp BIGINT,
  bpd_id INTEGER,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_TESTRUN unique (adm_way_id, start_date, start_km, start_m),
  CONSTRAINT VALID_TESTRUN_PERIOD check (start_date <= end_date),
  CONSTRAINT CHECK_TESTRUN check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT CHECK_TESTRUN_SPEED1_VALUE check (speed1 <= 70)
);
CREATE INDEX IDX_APR_TESTRUN_BPD ON apr_testrun (bpd_id);

-- ====================================================================================================
-- Artificial structures
-- ====================================================================================================

-- bld_bridge_section_period: validity periods of bridges and overpasses; axis and brlength locate the
--   structure, len its length on a way.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE bld_bridge_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_BRIDGE_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_BRIDGE_SECTION_PERIOD check (start_date < end_date)
);

-- bld_bridge_section: bridges and overpasses; axis and brlength locate the structure, len its length.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE bld_bridge_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  bld_bridge_section_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  name VARCHAR(255),
  enu_bridge_type_id INTEGER,
  enu_point_object_type_id INTEGER,
  enu_side_id INTEGER,
  km INTEGER,
  m DOUBLE PRECISION,
  axis_km INTEGER,
  axis_m DOUBLE PRECISION,
  brlength DOUBLE PRECISION,
  len DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (bld_bridge_section_period_id) REFERENCES bld_bridge_section_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_BRIDGE_SECTION unique (bld_bridge_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_BRIDGE_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_BLD_BRIDGE_SECTION_BPD ON bld_bridge_section (bpd_id);

-- bld_tunnel_section_period: validity periods of tunnels on a way.
--   Used by the passport loading, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE bld_tunnel_section_period (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_TUNNEL_SECTION_PERIOD unique (adm_way_id, start_date),
  CONSTRAINT VALID_TUNNEL_SECTION_PERIOD check (start_date < end_date)
);

-- bld_tunnel_section: tunnels.
--   Used by the passport loading, the graphs, the database editor, the GORS imports and the EKASUI imports.
CREATE TABLE bld_tunnel_section (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  bld_tunnel_section_period_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  name VARCHAR(255),
  enu_point_object_type_id INTEGER,
  enu_side_id INTEGER,
  axis_km INTEGER,
  axis_m DOUBLE PRECISION,
  len DOUBLE PRECISION,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (bld_tunnel_section_period_id) REFERENCES bld_tunnel_section_period (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_TUNNEL_SECTION unique (bld_tunnel_section_period_id, start_km, start_m),
  CONSTRAINT CHECK_TUNNEL_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_BLD_TUNNEL_SECTION_BPD ON bld_tunnel_section (bpd_id);

-- ====================================================================================================
-- Station ways
-- ====================================================================================================

-- stw_park: parks of a station.
--   Used by the passport loading, the ride result writer, the shared dialogs, the graphs, the ride
--   corrections, the workstation, the database editor and the EKASUI imports.
CREATE TABLE stw_park (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_station_id BIGINT NOT NULL,
  enu_park_type_id INTEGER,
  name VARCHAR(255),
  code VARCHAR(255),
  height_apr DOUBLE PRECISION,
  FOREIGN KEY (adm_station_id) REFERENCES adm_station (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PARK unique (adm_station_id, name)
);

-- stw_way: station ways of a park; km and piket locate the way start.
--   Used by the passport loading, the ride result writer, the shared dialogs, the graphs, the ride
--   corrections, the workstation, the database editor and the EKASUI imports.
CREATE TABLE stw_way (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_park_id BIGINT NOT NULL,
  enu_way_type_id INTEGER,
  code VARCHAR(255),
  name VARCHAR(255),
  km INTEGER,
  piket INTEGER,
  FOREIGN KEY (stw_park_id) REFERENCES stw_park (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_STATION_WAY unique (stw_park_id, code)
);

-- stw_nst_picket: non-standard pickets of station ways; len in metres.
--   Used by the passport loading and the database editor.
CREATE TABLE stw_nst_picket (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_way_id BIGINT NOT NULL,
  km INTEGER,
  piket INTEGER,
  len DOUBLE PRECISION,
  FOREIGN KEY (stw_way_id) REFERENCES stw_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_NON_STD_PK unique (stw_way_id, km, piket),
  CONSTRAINT LEN_PK_VALUE check (len between 0 and 1000),
  CONSTRAINT NON_STD_PK_VALUE check (piket between 1 and 10)
);

-- stw_object: objects of a park (switches, signals ...).
--   Used by the graphs, the workstation, the database editor and the EKASUI imports.
CREATE TABLE stw_object (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_park_id BIGINT NOT NULL,
  enu_object_type_id INTEGER,
  name VARCHAR(255),
  code VARCHAR(255),
  len DOUBLE PRECISION,
  bpd_id INTEGER,
  FOREIGN KEY (stw_park_id) REFERENCES stw_park (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_STATION_OBJECT unique (stw_park_id, name, enu_object_type_id)
);
CREATE INDEX IDX_STW_OBJECT_BPD ON stw_object (bpd_id);

-- stw_point_to_object: points of station objects on a way; height in metres.
--   Used by the passport loading, the ride result writer, the graphs, the workstation, the database editor
--   and the EKASUI imports.
CREATE TABLE stw_point_to_object (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_way_id BIGINT NOT NULL,
  stw_object_id BIGINT,
  enu_point_object_type_id INTEGER,
  enu_side_id INTEGER,
  km INTEGER,
  m DOUBLE PRECISION,
  code VARCHAR(255),
  name VARCHAR(255),
  height DOUBLE PRECISION,
  height_apr DOUBLE PRECISION,
  FOREIGN KEY (stw_way_id) REFERENCES stw_way (id) ON DELETE CASCADE,
  FOREIGN KEY (stw_object_id) REFERENCES stw_object (id) ON DELETE SET NULL,
  CONSTRAINT UNQ_POINT_TO_OBJECT unique (stw_way_id, stw_object_id, km, m)
);

-- stw_function_to_point: bindings of object points (way start and the like).
--   Used by the passport loading, the graphs and the database editor.
CREATE TABLE stw_function_to_point (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_point_to_object_id BIGINT NOT NULL,
  stw_way_id BIGINT,
  enu_point_type_id INTEGER,
  FOREIGN KEY (stw_point_to_object_id) REFERENCES stw_point_to_object (id) ON DELETE CASCADE,
  FOREIGN KEY (stw_way_id) REFERENCES stw_way (id) ON DELETE SET NULL,
  CONSTRAINT UNQ_POINT_TO_PRIV unique (stw_point_to_object_id, enu_point_type_id)
);

-- stw_trail: station rides, one per .s4f file.
--   Used by the passport loading, the ride result writer, the graphs and the workstation.
CREATE TABLE stw_trail (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_way_id BIGINT,
  filename VARCHAR(255),
  nvps VARCHAR(64),
  date_trail TIMESTAMP,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_way_id) REFERENCES stw_way (id) ON DELETE SET NULL
);

-- stw_opmark: operator marks of station rides.
--   Used by the passport loading, the ride result writer, the graphs and the workstation.
CREATE TABLE stw_opmark (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_trail_id BIGINT NOT NULL,
  enu_opmark_type_id INTEGER,
  abscoord DOUBLE PRECISION,
  height DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_trail_id) REFERENCES stw_trail (id) ON DELETE CASCADE
);

-- stw_opmark_to_point: links of station ride marks to station objects.
--   Used by the passport loading, the ride result writer, the graphs and the workstation.
CREATE TABLE stw_opmark_to_point (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_opmark_id BIGINT NOT NULL,
  stw_point_to_object_id BIGINT NOT NULL,
  FOREIGN KEY (stw_opmark_id) REFERENCES stw_opmark (id) ON DELETE CASCADE,
  FOREIGN KEY (stw_point_to_object_id) REFERENCES stw_point_to_object (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_MARK_TO_POINT unique (stw_opmark_id, stw_point_to_object_id)
);

-- ====================================================================================================
-- Ride results of main ways
-- ====================================================================================================

-- msr_trail: one row per main-way ride (ride file); <kind>_count and <kind>_date say what of the ride is
--   stored.
--   Used by the evaluation, the ride result writer, the shared dialogs, the graphs, the ride corrections,
--   the workstation, the on-board program, the repair program, the report program and the database editor.
CREATE TABLE msr_trail (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT,
  filename VARCHAR(255),
  nvps VARCHAR(64),
  date_trail TIMESTAMP,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_type_of_trail_id INTEGER,
  enu_tsp_515_id INTEGER,
  enu_crv_instruction_id INTEGER,
  enu_iznos_type_id INTEGER,
  prog_version VARCHAR(255),
  vps_vendor VARCHAR(100),
  vps_model VARCHAR(100),
  fio VARCHAR(150),
  version_kesp VARCHAR(32),
  source_kesp VARCHAR(32),
  otst_count INTEGER,
  otst_date TIMESTAMP,
  crv_count INTEGER,
  crv_date TIMESTAMP,
  pasp_count INTEGER,
  pasp_date TIMESTAMP,
  stat_count INTEGER,
  stat_date TIMESTAMP,
  zaz_count INTEGER,
  zaz_date TIMESTAMP,
  prof_count INTEGER,
  prof_date TIMESTAMP,
  planspd_count INTEGER,
  planspd_date TIMESTAMP,
  jag_count INTEGER,
  jag_date TIMESTAMP,
  spala_marker_count INTEGER,
  spala_marker_date TIMESTAMP,
  opmark_count INTEGER,
  opmark_date TIMESTAMP,
  per_tel_count INTEGER,
  per_tel_date TIMESTAMP,
  per_kuz_count INTEGER,
  per_kuz_date TIMESTAMP,
  uklon_count INTEGER,
  uklon_date TIMESTAMP,
  pulled_count INTEGER,
  pulled_date TIMESTAMP,
  pr_ngr_count INTEGER,
  pr_ngr_date TIMESTAMP,
  marker_count INTEGER,
  marker_date TIMESTAMP,
  cutting_count INTEGER,
  cutting_date TIMESTAMP,
  railgap_count INTEGER,
  railgap_date TIMESTAMP,
  impulse_count INTEGER,
  impulse_date TIMESTAMP,
  ballast_count INTEGER,
  ballast_date TIMESTAMP,
  check_count INTEGER,
  check_date TIMESTAMP,
  crv_optics INTEGER,
  reference_file INTEGER DEFAULT 0,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE SET NULL,
  CONSTRAINT UNQ_TRAIL unique (filename)
);

-- msr_oversteps: oversteps of a ride: position (m), value, degree, speeds and restrictions (km/h), GPS,
--   corrections.
--   Used by the ride result writer, the graphs and the workstation.
CREATE TABLE msr_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_oversteps_type_id INTEGER,
  abscoord DOUBLE PRECISION,
  km INTEGER,
  m DOUBLE PRECISION,
  code_dpp INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  degree INTEGER,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  speedlim1 INTEGER,
  speedlim2 INTEGER,
  speedlim3 INTEGER,
  amount INTEGER,
  penalty DOUBLE PRECISION,
  comment VARCHAR(1000),
  prefix VARCHAR(255),
  has_restriction INTEGER,
  close_to INTEGER,
  close_limit DOUBLE PRECISION,
  exclude INTEGER,
  exclude_reason VARCHAR(255),
  manual_exclude INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  start_latitude DOUBLE PRECISION,
  start_longitude DOUBLE PRECISION,
  start_altitude DOUBLE PRECISION,
  end_latitude DOUBLE PRECISION,
  end_longitude DOUBLE PRECISION,
  end_altitude DOUBLE PRECISION,
  norma DOUBLE PRECISION,
  bpd_level DOUBLE PRECISION,
  bpd_radius DOUBLE PRECISION,
  is_switch INTEGER,
  enu_corr_kind_id INTEGER,
  enu_corr_reason_id INTEGER,
  enu_corr_reason_metodica_id INTEGER,
  corr_link BIGINT,
  num_in_corr INTEGER,
  detect_time TIMESTAMP,
  picture BLOB SUB_TYPE 0,
  picture_mime_type VARCHAR(64),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_OVRSTPS unique (msr_trail_id, enu_oversteps_type_id, abscoord, val, degree, num_in_corr)
);

-- msr_speedlim_ovrst: speeds of special train categories of an overstep, km/h.
--   Used by the ride result writer.
CREATE TABLE msr_speedlim_ovrst (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_oversteps_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  speed INTEGER,
  speedlim INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_oversteps_id) REFERENCES msr_oversteps (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SPEEDLIM_OVRST unique (msr_oversteps_id, enu_type_train_id)
);

-- msr_count_oversteps: one row per scored kilometre: overstep counts by type and degree, penalties, ratings,
--   speeds, tape pictures.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_count_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  km INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  first_overstep_coord DOUBLE PRECISION,
  last_overstep_coord DOUBLE PRECISION,
  suzh1 DOUBLE PRECISION,
  suzh4 DOUBLE PRECISION,
  ush1 DOUBLE PRECISION,
  ush4 DOUBLE PRECISION,
  u1 DOUBLE PRECISION,
  u2 DOUBLE PRECISION,
  u3 DOUBLE PRECISION,
  u4 DOUBLE PRECISION,
  p1 DOUBLE PRECISION,
  p4 DOUBLE PRECISION,
  pr1_left DOUBLE PRECISION,
  pr4_left DOUBLE PRECISION,
  pr1_right DOUBLE PRECISION,
  pr4_right DOUBLE PRECISION,
  r1 DOUBLE PRECISION,
  r4 DOUBLE PRECISION,
  rnr1 DOUBLE PRECISION,
  rnr4 DOUBLE PRECISION,
  rst1 DOUBLE PRECISION,
  rst4 DOUBLE PRECISION,
  plu DOUBLE PRECISION,
  ur_minus DOUBLE PRECISION,
  npsh DOUBLE PRECISION,
  ur DOUBLE PRECISION,
  usk DOUBLE PRECISION,
  usk_sk DOUBLE PRECISION,
  oshk DOUBLE PRECISION,
  olevel DOUBLE PRECISION,
  three_pr_left DOUBLE PRECISION,
  three_pr_right DOUBLE PRECISION,
  three_pr DOUBLE PRECISION,
  three_p DOUBLE PRECISION,
  three_r_left DOUBLE PRECISION,
  three_r_right DOUBLE PRECISION,
  r_plus_pr DOUBLE PRECISION,
  r_plus_p DOUBLE PRECISION,
  k100 DOUBLE PRECISION,
  k60 DOUBLE PRECISION,
  sh10 DOUBLE PRECISION,
  three_st DOUBLE PRECISION,
  zaz DOUBLE PRECISION,
  izn DOUBLE PRECISION,
  pr_is DOUBLE PRECISION,
  ner_prof DOUBLE PRECISION,
  three_rp DOUBLE PRECISION,
  oshp DOUBLE PRECISION,
  vert_long_jag DOUBLE PRECISION,
  gor_long_jag DOUBLE PRECISION,
  penalty DOUBLE PRECISION,
  crv_penalty DOUBLE PRECISION,
  extra_penalty DOUBLE PRECISION,
  enu_summ_mark_id INTEGER,
  enu_grk_mark_id INTEGER,
  has_restriction INTEGER,
  crv_has_restriction DOUBLE PRECISION,
  extra_has_restriction DOUBLE PRECISION,
  work_len DOUBLE PRECISION,
  relative_len DOUBLE PRECISION,
  speed INTEGER,
  speedlim INTEGER,
  speedlim_grk INTEGER,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  speedlim1 INTEGER,
  speedlim2 INTEGER,
  speedlim3 INTEGER,
  has_tmp_restriction INTEGER,
  is_low_intens_line INTEGER,
  comment VARCHAR(1000),
  grk_comment VARCHAR(1000),
  extra_comment VARCHAR(1000),
  picture_grk BLOB SUB_TYPE 0,
  picture_dop BLOB SUB_TYPE 0,
  penalty_before_corr DOUBLE PRECISION,
  suzh2 DOUBLE PRECISION,
  suzh3 DOUBLE PRECISION,
  ush2 DOUBLE PRECISION,
  ush3 DOUBLE PRECISION,
  p2 DOUBLE PRECISION,
  p3 DOUBLE PRECISION,
  pr2_left DOUBLE PRECISION,
  pr3_left DOUBLE PRECISION,
  pr2_right DOUBLE PRECISION,
  pr3_right DOUBLE PRECISION,
  r2 DOUBLE PRECISION,
  r3 DOUBLE PRECISION,
  rnr2 DOUBLE PRECISION,
  rnr3 DOUBLE PRECISION,
  rst2 DOUBLE PRECISION,
  rst3 DOUBLE PRECISION,
  enu_summ_mark_before_corr INTEGER,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_COUNT_OVERSTEPS unique (msr_trail_id, km, start_abs)
);

-- msr_speedlim_count_ovrst: speeds of special train categories of a scored kilometre, km/h.
--   Used by the ride result writer.
CREATE TABLE msr_speedlim_count_ovrst (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_count_oversteps_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  speed INTEGER,
  speedlim INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_count_oversteps_id) REFERENCES msr_count_oversteps (id) ON DELETE CASCADE
);

-- msr_check_sections: measured against passport values of check sections.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_check_sections (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  val DOUBLE PRECISION,
  norma DOUBLE PRECISION,
  valid INTEGER,
  enu_oversteps_type_id INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_pulled_rails: pulled-rail oversteps (front and back gauge differ).
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_pulled_rails (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_width_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  abscoord DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  speed1 INTEGER,
  speed2 INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_jag_plan_profile: irregularities of plan and profile over the norm.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_jag_plan_profile (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  jag DOUBLE PRECISION,
  otvod DOUBLE PRECISION,
  type_elem VARCHAR(64),
  description VARCHAR(1000),
  abscoord DOUBLE PRECISION,
  len DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_JAG_PLAN_PROFILE unique (msr_trail_id, type_elem, abscoord, jag)
);

-- msr_way_marker: way markers passed by the ride.
--   Used by the ride result writer, the graphs, the ride corrections and the workstation.
CREATE TABLE msr_way_marker (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_marker_type_id INTEGER,
  abscoord DOUBLE PRECISION,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  ident_object VARCHAR(64),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_ovr_canting: rail cant oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_ovr_canting (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  abscoord DOUBLE PRECISION,
  val_avg DOUBLE PRECISION,
  val_max DOUBLE PRECISION,
  val_min DOUBLE PRECISION,
  comment VARCHAR(1000),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_sections_canting: rail cant and inclination per track section.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_sections_canting (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_rails_type_id INTEGER,
  enu_brace_type_id INTEGER,
  speed_max INTEGER,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  pr_avg_l DOUBLE PRECISION,
  pr_min_l DOUBLE PRECISION,
  pr_max_l DOUBLE PRECISION,
  pr_less_1div60_l DOUBLE PRECISION,
  pr_more_1div12_l DOUBLE PRECISION,
  pr_avg_r DOUBLE PRECISION,
  pr_min_r DOUBLE PRECISION,
  pr_max_r DOUBLE PRECISION,
  pr_less_1div60_r DOUBLE PRECISION,
  pr_more_1div12_r DOUBLE PRECISION,
  ngr_avg_l DOUBLE PRECISION,
  ngr_min_l DOUBLE PRECISION,
  ngr_max_l DOUBLE PRECISION,
  ngr_less_1div60_l DOUBLE PRECISION,
  ngr_more_1div12_l DOUBLE PRECISION,
  ngr_avg_r DOUBLE PRECISION,
  ngr_min_r DOUBLE PRECISION,
  ngr_max_r DOUBLE PRECISION,
  ngr_less_1div60_r DOUBLE PRECISION,
  ngr_more_1div12_r DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_ppr_stat_picket: rail profile statistics per picket.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_ppr_stat_picket (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  prog_version VARCHAR(255),
  km INTEGER,
  picket INTEGER,
  wear_vert_avg_l DOUBLE PRECISION,
  wear_vert_max_l DOUBLE PRECISION,
  wear_vert_avg_r DOUBLE PRECISION,
  wear_vert_max_r DOUBLE PRECISION,
  wear_ext_avg_l DOUBLE PRECISION,
  wear_ext_max_l DOUBLE PRECISION,
  wear_ext_avg_r DOUBLE PRECISION,
  wear_ext_max_r DOUBLE PRECISION,
  wear_int_avg_l DOUBLE PRECISION,
  wear_int_max_l DOUBLE PRECISION,
  wear_int_avg_r DOUBLE PRECISION,
  wear_int_max_r DOUBLE PRECISION,
  wear_sum_avg_l DOUBLE PRECISION,
  wear_sum_max_l DOUBLE PRECISION,
  wear_sum_avg_r DOUBLE PRECISION,
  wear_sum_max_r DOUBLE PRECISION,
  width_avg DOUBLE PRECISION,
  width_max DOUBLE PRECISION,
  pr_min_l DOUBLE PRECISION,
  pr_max_l DOUBLE PRECISION,
  pr_mo_l DOUBLE PRECISION,
  pr_sko_l DOUBLE PRECISION,
  pr_min_r DOUBLE PRECISION,
  pr_max_r DOUBLE PRECISION,
  pr_mo_r DOUBLE PRECISION,
  pr_sko_r DOUBLE PRECISION,
  ngr_min_l DOUBLE PRECISION,
  ngr_max_l DOUBLE PRECISION,
  ngr_mo_l DOUBLE PRECISION,
  ngr_sko_l DOUBLE PRECISION,
  ngr_min_r DOUBLE PRECISION,
  ngr_max_r DOUBLE PRECISION,
  ngr_mo_r DOUBLE PRECISION,
  ngr_sko_r DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_opmark: operator marks of the ride.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_opmark (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  enu_opmark_type_id INTEGER,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_nst_km: measured lengths of kilometres between two kilometre posts.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_nst_km (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  km INTEGER,
  len DOUBLE PRECISION,
  data DATE,
  ignore VARCHAR(1),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_spala_marker: sleeper RFID marks, one per tag code.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_spala_marker (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  name VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_impulse_jag: impulse irregularities of the running surface.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_impulse_jag (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  abscoord DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  range DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  comment VARCHAR(1000),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_railgap: complex joint evaluation, one row per joint side.
--   Used by the ride result writer, the ride corrections and the workstation.
CREATE TABLE msr_railgap (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  temp DOUBLE PRECISION,
  km INTEGER,
  m DOUBLE PRECISION,
  gap_id BIGINT,
  enu_gaptype_id INTEGER,
  enu_nakltype_id INTEGER,
  enu_brace_type_id INTEGER,
  k_pros DOUBLE PRECISION,
  len_pros DOUBLE PRECISION,
  st_pros DOUBLE PRECISION,
  k_zaz DOUBLE PRECISION,
  has_ovrst_zaz INTEGER,
  k_vs DOUBLE PRECISION,
  has_ovrst_vs INTEGER,
  k_gs DOUBLE PRECISION,
  has_ovrst_gs INTEGER,
  k_sm_gol_r DOUBLE PRECISION,
  k_def_r_n DOUBLE PRECISION,
  k_ots_st_b DOUBLE PRECISION,
  k_vypl_bal DOUBLE PRECISION,
  k_ots_skrepl DOUBLE PRECISION,
  k_ots_podl DOUBLE PRECISION,
  k_neg_shp DOUBLE PRECISION,
  k_otkl_epury DOUBLE PRECISION,
  k_ned_izbyt_bal DOUBLE PRECISION,
  k_ne_vskr_styk DOUBLE PRECISION,
  k_raz_upr_osn DOUBLE PRECISION,
  picture BLOB SUB_TYPE 0,
  picture_mime_type VARCHAR(64),
  speed_limit INTEGER,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_profile_elem: elements of the marked longitudinal profile.
--   Used by the evaluation, the ride result writer, the graphs and the workstation.
CREATE TABLE msr_profile_elem (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  start_height DOUBLE PRECISION,
  end_height DOUBLE PRECISION,
  type_elem VARCHAR(64),
  latitude_start DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  altitude_start DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  altitude_end DOUBLE PRECISION,
  uklon DOUBLE PRECISION,
  radius DOUBLE PRECISION,
  razn_ukl DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PROFILE_ELEM unique (msr_trail_id, start_abs)
);

-- msr_cutting: rail lengths between joints.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_cutting (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  len DOUBLE PRECISION,
  s_temp DOUBLE PRECISION,
  e_temp DOUBLE PRECISION,
  s_zaz DOUBLE PRECISION,
  e_zaz DOUBLE PRECISION,
  s_insulate DOUBLE PRECISION,
  e_insulate DOUBLE PRECISION,
  bgap_id BIGINT,
  egap_id BIGINT,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_exit_side_railway: exits of the car to side tracks.
--   Used by the ride result writer.
CREATE TABLE msr_exit_side_railway (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  latitude_start DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  altitude_start DOUBLE PRECISION,
  altitude_end DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_equiv_taper: equivalent conicity oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_equiv_taper (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  abscoord DOUBLE PRECISION,
  val DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  podukl_max_l DOUBLE PRECISION,
  podukl_avg_l DOUBLE PRECISION,
  podukl_max_r DOUBLE PRECISION,
  podukl_avg_r DOUBLE PRECISION,
  width_avg DOUBLE PRECISION,
  width_max DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_sssp_km: deviation statistics per kilometre.
--   Used by the evaluation, the ride result writer, the graphs and the workstation.
CREATE TABLE msr_sssp_km (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  km INTEGER,
  sko_pit_l DOUBLE PRECISION,
  sko_pit_r DOUBLE PRECISION,
  sko_lvl DOUBLE PRECISION,
  sko_lvl_diff DOUBLE PRECISION,
  sko_width DOUBLE PRECISION,
  sko_rich_l DOUBLE PRECISION,
  sko_rich_r DOUBLE PRECISION,
  mo_pit_l DOUBLE PRECISION,
  mo_pit_r DOUBLE PRECISION,
  mo_lvl DOUBLE PRECISION,
  mo_lvl_diff DOUBLE PRECISION,
  mo_width DOUBLE PRECISION,
  mo_rich_l DOUBLE PRECISION,
  mo_rich_r DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  all_points INTEGER,
  calc_points INTEGER,
  exclude_points INTEGER,
  sigma DOUBLE PRECISION,
  sssp DOUBLE PRECISION,
  sigma_hs DOUBLE PRECISION,
  sssp_hs DOUBLE PRECISION,
  plecho_val_min_l DOUBLE PRECISION,
  plecho_val_min_r DOUBLE PRECISION,
  plecho_len_less400_l DOUBLE PRECISION,
  plecho_len_less400_r DOUBLE PRECISION,
  podukl_len_less_1_60_l DOUBLE PRECISION,
  podukl_len_less_1_60_r DOUBLE PRECISION,
  podukl_len_from_1_60_to_1_30_l DOUBLE PRECISION,
  podukl_len_from_1_60_to_1_30_r DOUBLE PRECISION,
  podukl_len_from_1_30_to_1_15_l DOUBLE PRECISION,
  podukl_len_from_1_30_to_1_15_r DOUBLE PRECISION,
  podukl_len_from_1_15_to_1_12_l DOUBLE PRECISION,
  podukl_len_from_1_15_to_1_12_r DOUBLE PRECISION,
  podukl_len_more_1_12_l DOUBLE PRECISION,
  podukl_len_more_1_12_r DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SSSP_KM unique (msr_trail_id, km)
);

-- msr_sssp_picket: deviation statistics per picket.
--   Used by the evaluation, the ride result writer, the graphs and the workstation.
CREATE TABLE msr_sssp_picket (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  km INTEGER,
  picket INTEGER,
  sko_pit_l DOUBLE PRECISION,
  sko_pit_r DOUBLE PRECISION,
  sko_lvl DOUBLE PRECISION,
  sko_lvl_diff DOUBLE PRECISION,
  sko_width DOUBLE PRECISION,
  sko_rich_l DOUBLE PRECISION,
  sko_rich_r DOUBLE PRECISION,
  sko_pr_l DOUBLE PRECISION,
  sko_pr_r DOUBLE PRECISION,
  sko_ngr_l DOUBLE PRECISION,
  sko_ngr_r DOUBLE PRECISION,
  mo_pit_l DOUBLE PRECISION,
  mo_pit_r DOUBLE PRECISION,
  mo_lvl DOUBLE PRECISION,
  mo_lvl_diff DOUBLE PRECISION,
  mo_width DOUBLE PRECISION,
  mo_rich_l DOUBLE PRECISION,
  mo_rich_r DOUBLE PRECISION,
  mo_pr_l DOUBLE PRECISION,
  mo_pr_r DOUBLE PRECISION,
  mo_ngr_l DOUBLE PRECISION,
  mo_ngr_r DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  all_points INTEGER,
  calc_points INTEGER,
  exclude_points INTEGER,
  sigma DOUBLE PRECISION,
  sssp DOUBLE PRECISION,
  sigma_hs DOUBLE PRECISION,
  sssp_hs DOUBLE PRECISION,
  plecho_val_min_l DOUBLE PRECISION,
  plecho_val_min_r DOUBLE PRECISION,
  plecho_len_less400_l DOUBLE PRECISION,
  plecho_len_less400_r DOUBLE PRECISION,
  podukl_len_less_1_60_l DOUBLE PRECISION,
  podukl_len_less_1_60_r DOUBLE PRECISION,
  podukl_len_from_1_60_to_1_30_l DOUBLE PRECISION,
  podukl_len_from_1_60_to_1_30_r DOUBLE PRECISION,
  podukl_len_from_1_30_to_1_15_l DOUBLE PRECISION,
  podukl_len_from_1_30_to_1_15_r DOUBLE PRECISION,
  podukl_len_from_1_15_to_1_12_l DOUBLE PRECISION,
  podukl_len_from_1_15_to_1_12_r DOUBLE PRECISION,
  podukl_len_more_1_12_l DOUBLE PRECISION,
  podukl_len_more_1_12_r DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_SSSP_PICKET unique (msr_trail_id, km, picket)
);

-- msr_uklon: maximum changes of the slope.
--   Used by the evaluation, the ride result writer and the workstation.
CREATE TABLE msr_uklon (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  name_len DOUBLE PRECISION,
  len DOUBLE PRECISION,
  val DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_UKLON unique (msr_trail_id, abscoord, name_len)
);

-- msr_uskor: body acceleration oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_uskor (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  enu_uskor_type_id INTEGER,
  porog DOUBLE PRECISION,
  speed_fact INTEGER,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_jag_uskor: body accelerations caused by irregularities.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_jag_uskor (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  len DOUBLE PRECISION,
  val DOUBLE PRECISION,
  jag_max DOUBLE PRECISION,
  jag_otvod_max DOUBLE PRECISION,
  type_elem VARCHAR(64),
  description VARCHAR(1000),
  penalty DOUBLE PRECISION,
  prog_version VARCHAR(255),
  speed_max INTEGER,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_wear_picket: wear per picket.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_wear_picket (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  km INTEGER,
  picket INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  has_curve INTEGER,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_vert_avg_l DOUBLE PRECISION,
  wear_vert_max_l DOUBLE PRECISION,
  wear_vert_len_over4_l DOUBLE PRECISION,
  wear_vert_len_over10_l DOUBLE PRECISION,
  wear_vert_len_over13_l DOUBLE PRECISION,
  wear_vert_avg_r DOUBLE PRECISION,
  wear_vert_max_r DOUBLE PRECISION,
  wear_vert_len_over4_r DOUBLE PRECISION,
  wear_vert_len_over10_r DOUBLE PRECISION,
  wear_vert_len_over13_r DOUBLE PRECISION,
  wear_int_avg_l DOUBLE PRECISION,
  wear_int_max_l DOUBLE PRECISION,
  wear_ext_avg_l DOUBLE PRECISION,
  wear_ext_max_l DOUBLE PRECISION,
  wear_sum_avg_l DOUBLE PRECISION,
  wear_sum_max_l DOUBLE PRECISION,
  wear_int_avg_r DOUBLE PRECISION,
  wear_int_max_r DOUBLE PRECISION,
  wear_ext_avg_r DOUBLE PRECISION,
  wear_ext_max_r DOUBLE PRECISION,
  wear_sum_avg_r DOUBLE PRECISION,
  wear_sum_max_r DOUBLE PRECISION,
  wear_priv_curve_avg_l DOUBLE PRECISION,
  wear_priv_curve_max_l DOUBLE PRECISION,
  wear_priv_pr_avg_l DOUBLE PRECISION,
  wear_priv_pr_max_l DOUBLE PRECISION,
  wear_priv_curve_avg_r DOUBLE PRECISION,
  wear_priv_curve_max_r DOUBLE PRECISION,
  wear_priv_pr_avg_r DOUBLE PRECISION,
  wear_priv_pr_max_r DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_short_jag: long, medium and short waves per kilometre; km is the kilometre text.
--   Used by the ride result writer.
CREATE TABLE msr_short_jag (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  km VARCHAR(16),
  val_avg_long_r DOUBLE PRECISION,
  val_sko_long_r DOUBLE PRECISION,
  val_avg_long_l DOUBLE PRECISION,
  val_sko_long_l DOUBLE PRECISION,
  jag_max_long DOUBLE PRECISION,
  run_count_long DOUBLE PRECISION,
  val_avg_mid_r DOUBLE PRECISION,
  val_sko_mid_r DOUBLE PRECISION,
  val_avg_mid_l DOUBLE PRECISION,
  val_sko_mid_l DOUBLE PRECISION,
  jag_max_mid DOUBLE PRECISION,
  run_count_mid DOUBLE PRECISION,
  val_avg_short_r DOUBLE PRECISION,
  val_sko_short_r DOUBLE PRECISION,
  val_avg_short_l DOUBLE PRECISION,
  val_sko_short_l DOUBLE PRECISION,
  jag_max_short DOUBLE PRECISION,
  run_count_short DOUBLE PRECISION,
  jag_index_r DOUBLE PRECISION,
  jag_index_l DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_ballast_prism: ballast prism arm oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_ballast_prism (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  enu_crosstie_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  val_min DOUBLE PRECISION,
  speed_max INTEGER,
  prog_version VARCHAR(255),
  radius DOUBLE PRECISION,
  riht VARCHAR(16),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_crosstie_box_fill: crosstie box fill oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_crosstie_box_fill (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_crosstie_type_id INTEGER,
  enu_ballast_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  val DOUBLE PRECISION,
  prog_version VARCHAR(255),
  radius DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_zaz: rail gaps of the configured gap source.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_zaz (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  val DOUBLE PRECISION,
  enu_side_id INTEGER,
  exclude INTEGER,
  temperature DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ZAZ unique (msr_trail_id, enu_side_id, abscoord)
);

-- msr_zaz_magn: rail gaps of the magnetic sensors.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_zaz_magn (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  val DOUBLE PRECISION,
  enu_side_id INTEGER,
  exclude INTEGER,
  temperature DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE
);

-- msr_per_kuz: body roll oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_per_kuz (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PER_KUZ unique (msr_trail_id, abscoord)
);

-- msr_per_tel: bogie skew oversteps.
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_per_tel (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  abscoord DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PER_TEL unique (msr_trail_id, abscoord)
);

-- ====================================================================================================
-- Curves of rides: main ways, model curves, station ways, repair estimates and project speeds
-- ====================================================================================================

-- msr_plan_elem: plan elements: straights and curves (main-way ride).
--   Used by the ride result writer, the graphs, the workstation and the repair program.
CREATE TABLE msr_plan_elem (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_elem_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  altitude_start DOUBLE PRECISION,
  latitude_start DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  altitude_end DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  max_otkl DOUBLE PRECISION,
  angle DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PLAN_ELEM unique (msr_trail_id, enu_elem_type_id, start_abs)
);

-- msr_curve: curves (main-way ride).
--   Used by the ride result writer, the graphs and the workstation.
CREATE TABLE msr_curve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_plan_elem_id BIGINT NOT NULL,
  repair_sections_id BIGINT,
  number_in_repair INTEGER,
  num_pasp INTEGER,
  angle_model DOUBLE PRECISION,
  enu_model_status_id INTEGER,
  description VARCHAR(1000),
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  number_in_trail INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  incr_width_plus_max DOUBLE PRECISION,
  incr_width_plus_avg DOUBLE PRECISION,
  incr_width_minus_max DOUBLE PRECISION,
  incr_width_minus_avg DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  wear_len_over6 DOUBLE PRECISION,
  wear_len_over10 DOUBLE PRECISION,
  wear_len_over15 DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent_1 DOUBLE PRECISION,
  tangent_2 DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  anp_truck_max_v60 DOUBLE PRECISION,
  anp_truck_avg_v60 DOUBLE PRECISION,
  spd_anp_plus_03 INTEGER,
  spd_anp_minus_03 INTEGER,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  p_crv DOUBLE PRECISION,
  p_lvl DOUBLE PRECISION,
  p_coord DOUBLE PRECISION,
  p_anp DOUBLE PRECISION,
  p_int DOUBLE PRECISION,
  degr_crv DOUBLE PRECISION,
  degr_lvl DOUBLE PRECISION,
  degr_coord DOUBLE PRECISION,
  degr_anp DOUBLE PRECISION,
  enu_iznos_type_id INTEGER,
  enu_side_id INTEGER,
  enu_waycat_id INTEGER,
  radius_avg_circ DOUBLE PRECISION,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
   picture BLOB SUB_TYPE 0,
   picture_mime_type VARCHAR(64),
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_plan_elem_id) REFERENCES msr_plan_elem (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CRV unique (msr_plan_elem_id, number_in_trail)
);

-- msr_curve_mark: plan and level marks of a curve; crv_abs and lvl_abs in metres (main-way ride).
--   Used by the ride result writer and the graphs.
CREATE TABLE msr_curve_mark (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  crv_abs DOUBLE PRECISION,
  crv_value DOUBLE PRECISION,
  lvl_abs DOUBLE PRECISION,
  lvl_value DOUBLE PRECISION,
  num_model_mark INTEGER,
  num_mark INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_MARK unique (msr_curve_id, num_mark)
);

-- msr_elcurve: curve elements: one circular part with its transitions (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  radius_model_number INTEGER,
  angle_model DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  radius_number INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  delta_coord_1 DOUBLE PRECISION,
  delta_coord_1_abs DOUBLE PRECISION,
  delta_anp_1 DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  o_crv_max_1 DOUBLE PRECISION,
  o_crv_avg_1 DOUBLE PRECISION,
  o_lvl_max_1 DOUBLE PRECISION,
  o_lvl_avg_1 DOUBLE PRECISION,
  o_crv_max_2 DOUBLE PRECISION,
  o_crv_avg_2 DOUBLE PRECISION,
  o_lvl_max_2 DOUBLE PRECISION,
  o_lvl_avg_2 DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_metr_5_12 DOUBLE PRECISION,
  wear_metr_12_15 DOUBLE PRECISION,
  wear_metr_15_20 DOUBLE PRECISION,
  wear_metr_over20 DOUBLE PRECISION,
  wear_sko DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent DOUBLE PRECISION,
  num_mark_1 INTEGER,
  num_mark_4 INTEGER,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  corr_wear DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  corr_wear_bug_percent DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  enu_grade_id INTEGER,
  is_limit_anp INTEGER,
  is_limit_psi INTEGER,
  is_limit_tap_1 INTEGER,
  is_limit_tap_2 INTEGER,
  is_limit_tap INTEGER,
  lvl_truck_optimal DOUBLE PRECISION,
  anp_truck_optimal DOUBLE PRECISION,
  val_pull_max DOUBLE PRECISION,
  val_pull_avg DOUBLE PRECISION,
  porog_pull DOUBLE PRECISION,
  is_actual INTEGER,
  delta_coord_2 DOUBLE PRECISION,
  delta_coord_2_abs DOUBLE PRECISION,
  delta_anp_2 DOUBLE PRECISION,
  delta_coord_3 DOUBLE PRECISION,
  delta_coord_3_abs DOUBLE PRECISION,
  delta_anp_3 DOUBLE PRECISION,
  delta_coord_4 DOUBLE PRECISION,
  delta_coord_4_abs DOUBLE PRECISION,
  delta_anp_4 DOUBLE PRECISION,
  num_mark_2 INTEGER,
  num_mark_3 INTEGER,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
  radius_avg_circ DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCRV unique (msr_curve_id, radius_number)
);

-- msr_curve_anp_tr: unbalanced acceleration of a curve by train category (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_anp_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  anp DOUBLE PRECISION,
  psi DOUBLE PRECISION,
  anp_max DOUBLE PRECISION,
  anp_max_abs DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_max DOUBLE PRECISION,
  psi_max_abs DOUBLE PRECISION,
  anp_max_porog DOUBLE PRECISION,
  anp_avg_porog DOUBLE PRECISION,
  psi_max_porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_ANP_TR unique (msr_curve_id, enu_type_train_id)
);

-- msr_elcurve_anp_tr: unbalanced acceleration of a curve element by train category (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_anp_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_elcurve_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  anp DOUBLE PRECISION,
  psi DOUBLE PRECISION,
  anp_max DOUBLE PRECISION,
  anp_max_abs DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_max DOUBLE PRECISION,
  psi_max_abs DOUBLE PRECISION,
  anp_max_porog DOUBLE PRECISION,
  anp_avg_porog DOUBLE PRECISION,
  psi_max_porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_elcurve_id) REFERENCES msr_elcurve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCURVE_ANP_TR unique (msr_elcurve_id, enu_type_train_id)
);

-- msr_curve_spdarea_prk: speed areas of a curve, km/h (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_spdarea_prk (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_SPDAREA unique (msr_curve_id, start_abs)
);

-- msr_curve_spdarea_tr: speed areas of a curve by train category, km/h (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_spdarea_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel INTEGER,
  spd_vpz INTEGER,
  spd_vkr INTEGER,
  spd_viz INTEGER,
  spd_vpr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_SPD_TR unique (msr_curve_id, enu_type_train_id, start_abs)
);

-- msr_elcurve_spdarea_prk: speed areas of a curve element, km/h (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_spdarea_prk (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_elcurve_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_elcurve_id) REFERENCES msr_elcurve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCURVE_SPDAREA unique (msr_elcurve_id, start_abs)
);

-- msr_elcurve_spdarea_tr: speed areas of a curve element by train category, km/h (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_spdarea_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_elcurve_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel INTEGER,
  spd_vpz INTEGER,
  spd_vkr INTEGER,
  spd_viz INTEGER,
  spd_vpr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_elcurve_id) REFERENCES msr_elcurve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCURVE_SPD_TR unique (msr_elcurve_id, enu_type_train_id, start_abs)
);

-- msr_curve_picket_spd_prk: speed limits per picket of a curve (main-way ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_picket_spd_prk (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  km_piket INTEGER,
  num_piket INTEGER,
  is_limit_vkr_pass INTEGER,
  is_limit_vkr_truck INTEGER,
  is_limit_vpr_pass INTEGER,
  is_limit_vpr_truck INTEGER,
  is_limit_viz_pass INTEGER,
  is_limit_viz_truck INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_PICKET_SPD unique (msr_curve_id, km_piket, num_piket)
);

-- msr_curve_picket_wear: wear per picket of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_curve_picket_wear (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  km_piket INTEGER,
  num_piket INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  wear_max_piket DOUBLE PRECISION,
  wear_avg_piket DOUBLE PRECISION,
  wear_sko DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  width_max_piket DOUBLE PRECISION,
  width_avg_piket DOUBLE PRECISION,
  width_sko DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  spd_vpz_pass INTEGER,
  spd_wear_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_wear_truck INTEGER,
  spd_vpz_max INTEGER,
  spd_wear_max INTEGER,
  degr_wear_max DOUBLE PRECISION,
  wear_metr_5_12 DOUBLE PRECISION,
  wear_metr_12_15 DOUBLE PRECISION,
  wear_metr_15_20 DOUBLE PRECISION,
  wear_metr_over20 DOUBLE PRECISION,
  wear_count_12_15 DOUBLE PRECISION,
  wear_count_15_20 DOUBLE PRECISION,
  wear_count_over20 DOUBLE PRECISION,
  wear_unload_metr_5_12 DOUBLE PRECISION,
  wear_unload_metr_12_15 DOUBLE PRECISION,
  wear_unload_metr_15_20 DOUBLE PRECISION,
  wear_unload_metr_over20 DOUBLE PRECISION,
  wear_unload_count_12_15 DOUBLE PRECISION,
  wear_unload_count_15_20 DOUBLE PRECISION,
  wear_unload_count_over20 DOUBLE PRECISION,
  picture BLOB SUB_TYPE 0,
  picture_mime_type VARCHAR(64),
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_PICKET_WEAR unique (msr_curve_id, km_piket, num_piket)
);

-- msr_rails_length: wear statistics by rail length of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_rails_length (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  enu_side_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  width_avg DOUBLE PRECISION,
  width_max DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  spd_wear_pass INTEGER,
  spd_wear_truck INTEGER,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_RAILS_LENGTH unique (msr_curve_id, enu_side_id, start_abs)
);

-- msr_wear_density: wear density classes of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_wear_density (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  range_start DOUBLE PRECISION,
  range_end DOUBLE PRECISION,
  density DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_WEAR_DENSITY unique (msr_curve_id, range_start)
);

-- msr_wear_oversteps: wear oversteps of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_wear_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  max_wear DOUBLE PRECISION,
  max_wear_abs DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE
);

-- msr_wear_unload_oversteps: wear oversteps of the unloaded rail of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_wear_unload_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  max_wear_unload DOUBLE PRECISION,
  max_wear_unload_abs DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE
);

-- msr_ext_wear_oversteps: outer-face wear oversteps of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_ext_wear_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  max_ext_wear DOUBLE PRECISION,
  max_ext_wear_abs DOUBLE PRECISION,
  porog DOUBLE PRECISION,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE
);

-- msr_wear_len: wear lengths of a curve.
--   Used by the ride result writer.
CREATE TABLE msr_wear_len (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_id BIGINT NOT NULL,
  enu_wear_len_id INTEGER,
  enu_thread_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_id) REFERENCES msr_curve (id) ON DELETE CASCADE
);

-- msr_spd_vspr: transition speeds between neighbouring curves, km/h.
--   Used by the evaluation and the ride result writer.
CREATE TABLE msr_spd_vspr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_plan_elem_id BIGINT NOT NULL,
  msr_spd_vspr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_plan_elem_id) REFERENCES msr_plan_elem (id) ON DELETE CASCADE
);

-- msr_plan_elem_model: plan elements: straights and curves (model curves of a ride).
--   Used by the ride result writer, the workstation and the database editor.
CREATE TABLE msr_plan_elem_model (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  enu_elem_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  altitude_start DOUBLE PRECISION,
  latitude_start DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  altitude_end DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  max_otkl DOUBLE PRECISION,
  angle DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_PLAN_ELEM_MODEL unique (msr_trail_id, enu_elem_type_id, start_abs)
);

-- msr_curve_model: curves (model curves of a ride).
--   Used by the ride result writer and the workstation.
CREATE TABLE msr_curve_model (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_plan_elem_model_id BIGINT NOT NULL,
  repair_sections_id BIGINT,
  number_in_repair INTEGER,
  num_pasp INTEGER,
  angle_model DOUBLE PRECISION,
  enu_model_status_id INTEGER,
  description VARCHAR(1000),
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  number_in_trail INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  incr_width_plus_max DOUBLE PRECISION,
  incr_width_plus_avg DOUBLE PRECISION,
  incr_width_minus_max DOUBLE PRECISION,
  incr_width_minus_avg DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  wear_len_over6 DOUBLE PRECISION,
  wear_len_over10 DOUBLE PRECISION,
  wear_len_over15 DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent_1 DOUBLE PRECISION,
  tangent_2 DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  anp_truck_max_v60 DOUBLE PRECISION,
  anp_truck_avg_v60 DOUBLE PRECISION,
  spd_anp_plus_03 INTEGER,
  spd_anp_minus_03 INTEGER,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  p_crv DOUBLE PRECISION,
  p_lvl DOUBLE PRECISION,
  p_coord DOUBLE PRECISION,
  p_anp DOUBLE PRECISION,
  p_int DOUBLE PRECISION,
  degr_crv DOUBLE PRECISION,
  degr_lvl DOUBLE PRECISION,
  degr_coord DOUBLE PRECISION,
  degr_anp DOUBLE PRECISION,
  enu_iznos_type_id INTEGER,
  enu_side_id INTEGER,
  enu_waycat_id INTEGER,
  radius_avg_circ DOUBLE PRECISION,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
   picture BLOB SUB_TYPE 0,
   picture_mime_type VARCHAR(64),
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_plan_elem_model_id) REFERENCES msr_plan_elem_model (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CRV_MODEL unique (msr_plan_elem_model_id, number_in_trail)
);

-- msr_curve_mark_model: plan and level marks of a curve; crv_abs and lvl_abs in metres (model curves of a
--   ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_mark_model (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_model_id BIGINT NOT NULL,
  crv_abs DOUBLE PRECISION,
  crv_value DOUBLE PRECISION,
  lvl_abs DOUBLE PRECISION,
  lvl_value DOUBLE PRECISION,
  num_model_mark INTEGER,
  num_mark INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_model_id) REFERENCES msr_curve_model (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_MARK_MODEL unique (msr_curve_model_id, num_model_mark)
);

-- msr_elcurve_model: curve elements: one circular part with its transitions (model curves of a ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_model (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_model_id BIGINT NOT NULL,
  radius_model_number INTEGER,
  angle_model DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  radius_number INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  delta_coord_1 DOUBLE PRECISION,
  delta_coord_1_abs DOUBLE PRECISION,
  delta_anp_1 DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  o_crv_max_1 DOUBLE PRECISION,
  o_crv_avg_1 DOUBLE PRECISION,
  o_lvl_max_1 DOUBLE PRECISION,
  o_lvl_avg_1 DOUBLE PRECISION,
  o_crv_max_2 DOUBLE PRECISION,
  o_crv_avg_2 DOUBLE PRECISION,
  o_lvl_max_2 DOUBLE PRECISION,
  o_lvl_avg_2 DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_metr_5_12 DOUBLE PRECISION,
  wear_metr_12_15 DOUBLE PRECISION,
  wear_metr_15_20 DOUBLE PRECISION,
  wear_metr_over20 DOUBLE PRECISION,
  wear_sko DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent DOUBLE PRECISION,
  num_mark_1 INTEGER,
  num_mark_4 INTEGER,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  corr_wear DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  corr_wear_bug_percent DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  enu_grade_id INTEGER,
  is_limit_anp INTEGER,
  is_limit_psi INTEGER,
  is_limit_tap_1 INTEGER,
  is_limit_tap_2 INTEGER,
  is_limit_tap INTEGER,
  lvl_truck_optimal DOUBLE PRECISION,
  anp_truck_optimal DOUBLE PRECISION,
  val_pull_max DOUBLE PRECISION,
  val_pull_avg DOUBLE PRECISION,
  porog_pull DOUBLE PRECISION,
  is_actual INTEGER,
  delta_coord_2 DOUBLE PRECISION,
  delta_coord_2_abs DOUBLE PRECISION,
  delta_anp_2 DOUBLE PRECISION,
  delta_coord_3 DOUBLE PRECISION,
  delta_coord_3_abs DOUBLE PRECISION,
  delta_anp_3 DOUBLE PRECISION,
  delta_coord_4 DOUBLE PRECISION,
  delta_coord_4_abs DOUBLE PRECISION,
  delta_anp_4 DOUBLE PRECISION,
  num_mark_2 INTEGER,
  num_mark_3 INTEGER,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
  radius_avg_circ DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_model_id) REFERENCES msr_curve_model (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCRV_MODEL unique (msr_curve_model_id, radius_number)
);

-- msr_curve_model_anp_tr: unbalanced acceleration of a curve by train category (model curves of a ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_model_anp_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_model_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  anp DOUBLE PRECISION,
  psi DOUBLE PRECISION,
  anp_max DOUBLE PRECISION,
  anp_max_abs DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_max DOUBLE PRECISION,
  psi_max_abs DOUBLE PRECISION,
  anp_max_porog DOUBLE PRECISION,
  anp_avg_porog DOUBLE PRECISION,
  psi_max_porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_model_id) REFERENCES msr_curve_model (id) ON DELETE CASCADE
);

-- msr_elcurve_model_anp_tr: unbalanced acceleration of a curve element by train category (model curves of a
--   ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_model_anp_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_elcurve_model_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  anp DOUBLE PRECISION,
  psi DOUBLE PRECISION,
  anp_max DOUBLE PRECISION,
  anp_max_abs DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_max DOUBLE PRECISION,
  psi_max_abs DOUBLE PRECISION,
  anp_max_porog DOUBLE PRECISION,
  anp_avg_porog DOUBLE PRECISION,
  psi_max_porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_elcurve_model_id) REFERENCES msr_elcurve_model (id) ON DELETE CASCADE
);

-- msr_curve_model_spdarea: speed areas of a curve, km/h (model curves of a ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_model_spdarea (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_model_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_model_id) REFERENCES msr_curve_model (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_CURVE_MODEL_SPDAREA unique (msr_curve_model_id, start_abs)
);

-- msr_curve_model_spdarea_tr: speed areas of a curve by train category, km/h (model curves of a ride).
--   Used by the ride result writer.
CREATE TABLE msr_curve_model_spdarea_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_curve_model_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel INTEGER,
  spd_vpz INTEGER,
  spd_vkr INTEGER,
  spd_viz INTEGER,
  spd_vpr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_curve_model_id) REFERENCES msr_curve_model (id) ON DELETE CASCADE
);

-- msr_elcurve_model_spdarea: speed areas of a curve element, km/h (model curves of a ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_model_spdarea (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_elcurve_model_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_elcurve_model_id) REFERENCES msr_elcurve_model (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_ELCURVE_MODEL_SPDAREA unique (msr_elcurve_model_id, start_abs)
);

-- msr_elcurve_model_spdarea_tr: speed areas of a curve element by train category, km/h (model curves of a
--   ride).
--   Used by the ride result writer.
CREATE TABLE msr_elcurve_model_spdarea_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_elcurve_model_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel INTEGER,
  spd_vpz INTEGER,
  spd_vkr INTEGER,
  spd_viz INTEGER,
  spd_vpr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_elcurve_model_id) REFERENCES msr_elcurve_model (id) ON DELETE CASCADE
);

-- msr_line_elem_model: straight lines of the model plan.
--   Used by the ride result writer.
CREATE TABLE msr_line_elem_model (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_plan_elem_model_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  angle DOUBLE PRECISION,
  max_otkl DOUBLE PRECISION,
  altitude_start DOUBLE PRECISION,
  latitude_start DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  altitude_end DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_plan_elem_model_id) REFERENCES msr_plan_elem_model (id) ON DELETE CASCADE
);

-- stw_plan_elem: plan elements: straights and curves (station ride).
--   Used by the ride result writer and the workstation.
CREATE TABLE stw_plan_elem (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_trail_id BIGINT NOT NULL,
  enu_elem_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  altitude_start DOUBLE PRECISION,
  latitude_start DOUBLE PRECISION,
  longitude_start DOUBLE PRECISION,
  altitude_end DOUBLE PRECISION,
  latitude_end DOUBLE PRECISION,
  longitude_end DOUBLE PRECISION,
  max_otkl DOUBLE PRECISION,
  angle DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_trail_id) REFERENCES stw_trail (id) ON DELETE CASCADE
);

-- stw_curve: curves (station ride).
--   Used by the ride result writer and the workstation.
CREATE TABLE stw_curve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_plan_elem_id BIGINT NOT NULL,
  repair_sections_id BIGINT,
  number_in_repair INTEGER,
  num_pasp INTEGER,
  angle_model DOUBLE PRECISION,
  enu_model_status_id INTEGER,
  description VARCHAR(1000),
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  number_in_trail INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  incr_width_plus_max DOUBLE PRECISION,
  incr_width_plus_avg DOUBLE PRECISION,
  incr_width_minus_max DOUBLE PRECISION,
  incr_width_minus_avg DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  wear_len_over6 DOUBLE PRECISION,
  wear_len_over10 DOUBLE PRECISION,
  wear_len_over15 DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent_1 DOUBLE PRECISION,
  tangent_2 DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  anp_truck_max_v60 DOUBLE PRECISION,
  anp_truck_avg_v60 DOUBLE PRECISION,
  spd_anp_plus_03 INTEGER,
  spd_anp_minus_03 INTEGER,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  p_crv DOUBLE PRECISION,
  p_lvl DOUBLE PRECISION,
  p_coord DOUBLE PRECISION,
  p_anp DOUBLE PRECISION,
  p_int DOUBLE PRECISION,
  degr_crv DOUBLE PRECISION,
  degr_lvl DOUBLE PRECISION,
  degr_coord DOUBLE PRECISION,
  degr_anp DOUBLE PRECISION,
  enu_iznos_type_id INTEGER,
  enu_side_id INTEGER,
  enu_waycat_id INTEGER,
  radius_avg_circ DOUBLE PRECISION,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
   picture BLOB SUB_TYPE 0,
   picture_mime_type VARCHAR(64),
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_plan_elem_id) REFERENCES stw_plan_elem (id) ON DELETE CASCADE
);

-- stw_curve_mark: plan and level marks of a curve; crv_abs and lvl_abs in metres (station ride).
--   Used by the ride result writer.
CREATE TABLE stw_curve_mark (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_curve_id BIGINT NOT NULL,
  crv_abs DOUBLE PRECISION,
  crv_value DOUBLE PRECISION,
  lvl_abs DOUBLE PRECISION,
  lvl_value DOUBLE PRECISION,
  num_model_mark INTEGER,
  num_mark INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_curve_id) REFERENCES stw_curve (id) ON DELETE CASCADE
);

-- stw_elcurve: curve elements: one circular part with its transitions (station ride).
--   Used by the ride result writer.
CREATE TABLE stw_elcurve (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_curve_id BIGINT NOT NULL,
  radius_model_number INTEGER,
  angle_model DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  radius_number INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  delta_coord_1 DOUBLE PRECISION,
  delta_coord_1_abs DOUBLE PRECISION,
  delta_anp_1 DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  o_crv_max_1 DOUBLE PRECISION,
  o_crv_avg_1 DOUBLE PRECISION,
  o_lvl_max_1 DOUBLE PRECISION,
  o_lvl_avg_1 DOUBLE PRECISION,
  o_crv_max_2 DOUBLE PRECISION,
  o_crv_avg_2 DOUBLE PRECISION,
  o_lvl_max_2 DOUBLE PRECISION,
  o_lvl_avg_2 DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_metr_5_12 DOUBLE PRECISION,
  wear_metr_12_15 DOUBLE PRECISION,
  wear_metr_15_20 DOUBLE PRECISION,
  wear_metr_over20 DOUBLE PRECISION,
  wear_sko DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent DOUBLE PRECISION,
  num_mark_1 INTEGER,
  num_mark_4 INTEGER,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  corr_wear DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  corr_wear_bug_percent DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  enu_grade_id INTEGER,
  is_limit_anp INTEGER,
  is_limit_psi INTEGER,
  is_limit_tap_1 INTEGER,
  is_limit_tap_2 INTEGER,
  is_limit_tap INTEGER,
  lvl_truck_optimal DOUBLE PRECISION,
  anp_truck_optimal DOUBLE PRECISION,
  val_pull_max DOUBLE PRECISION,
  val_pull_avg DOUBLE PRECISION,
  porog_pull DOUBLE PRECISION,
  is_actual INTEGER,
  delta_coord_2 DOUBLE PRECISION,
  delta_coord_2_abs DOUBLE PRECISION,
  delta_anp_2 DOUBLE PRECISION,
  delta_coord_3 DOUBLE PRECISION,
  delta_coord_3_abs DOUBLE PRECISION,
  delta_anp_3 DOUBLE PRECISION,
  delta_coord_4 DOUBLE PRECISION,
  delta_coord_4_abs DOUBLE PRECISION,
  delta_anp_4 DOUBLE PRECISION,
  num_mark_2 INTEGER,
  num_mark_3 INTEGER,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
  radius_avg_circ DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_curve_id) REFERENCES stw_curve (id) ON DELETE CASCADE
);

-- stw_curve_spdarea_prk: speed areas of a curve, km/h (station ride).
--   Used by the ride result writer.
CREATE TABLE stw_curve_spdarea_prk (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_curve_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_curve_id) REFERENCES stw_curve (id) ON DELETE CASCADE
);

-- stw_elcurve_spdarea_prk: speed areas of a curve element, km/h (station ride).
--   Used by the ride result writer.
CREATE TABLE stw_elcurve_spdarea_prk (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_elcurve_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_elcurve_id) REFERENCES stw_elcurve (id) ON DELETE CASCADE
);

-- stw_curve_picket_spd_prk: speed limits per picket of a curve (station ride).
--   Used by the ride result writer.
CREATE TABLE stw_curve_picket_spd_prk (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  stw_curve_id BIGINT NOT NULL,
  km_piket INTEGER,
  num_piket INTEGER,
  is_limit_vkr_pass INTEGER,
  is_limit_vkr_truck INTEGER,
  is_limit_vpr_pass INTEGER,
  is_limit_vpr_truck INTEGER,
  is_limit_viz_pass INTEGER,
  is_limit_viz_truck INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (stw_curve_id) REFERENCES stw_curve (id) ON DELETE CASCADE
);

-- ====================================================================================================
-- Evaluation by project speeds
-- ====================================================================================================

-- speed_project: variants of project speeds of a way.
--   Used by the ride result writer and the database editor.
CREATE TABLE speed_project (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  var_name VARCHAR(255),
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE
);

-- speed_speeds: project speed stretches of a variant; speed1 passenger, speed2 freight, km/h.
--   Used by the ride result writer and the database editor.
CREATE TABLE speed_speeds (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_project_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  speed1 INTEGER,
  speed2 INTEGER,
  FOREIGN KEY (speed_project_id) REFERENCES speed_project (id) ON DELETE CASCADE,
  CONSTRAINT CHECK_SPEED_SPEEDS_V_VALUE check (speed1 <= 140 and speed2 <= 90)
);

-- speed_sections: a ride evaluated against one variant of project speeds.
--   Used by the ride result writer, the graphs and the workstation.
CREATE TABLE speed_sections (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_trail_id BIGINT NOT NULL,
  speed_project_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE CASCADE,
  FOREIGN KEY (speed_project_id) REFERENCES speed_project (id) ON DELETE CASCADE
);

-- speed_km_estim: kilometre estimates of a ride by project speeds.
--   Used by the ride result writer.
CREATE TABLE speed_km_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_sections_id BIGINT NOT NULL,
  num_km INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  ner_prof DOUBLE PRECISION,
  ner_plan DOUBLE PRECISION,
  otkl_level_plus DOUBLE PRECISION,
  otkl_level_minus DOUBLE PRECISION,
  otkl_shk_plus DOUBLE PRECISION,
  otkl_shk_minus DOUBLE PRECISION,
  ove2 DOUBLE PRECISION,
  ove3 DOUBLE PRECISION,
  ove4 DOUBLE PRECISION,
  penalty DOUBLE PRECISION,
  enu_grade_id INTEGER,
  spd_max INTEGER,
  spd_pass INTEGER,
  spd_truck INTEGER,
  sssp DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_sections_id) REFERENCES speed_sections (id) ON DELETE CASCADE
);

-- speed_curve_estim: curves (evaluation by project speeds).
--   Used by the ride result writer.
CREATE TABLE speed_curve_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_sections_id BIGINT NOT NULL,
  repair_sections_id BIGINT,
  number_in_repair INTEGER,
  num_pasp INTEGER,
  angle_model DOUBLE PRECISION,
  enu_model_status_id INTEGER,
  description VARCHAR(1000),
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  number_in_trail INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  incr_width_plus_max DOUBLE PRECISION,
  incr_width_plus_avg DOUBLE PRECISION,
  incr_width_minus_max DOUBLE PRECISION,
  incr_width_minus_avg DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  wear_len_over6 DOUBLE PRECISION,
  wear_len_over10 DOUBLE PRECISION,
  wear_len_over15 DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent_1 DOUBLE PRECISION,
  tangent_2 DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  anp_truck_max_v60 DOUBLE PRECISION,
  anp_truck_avg_v60 DOUBLE PRECISION,
  spd_anp_plus_03 INTEGER,
  spd_anp_minus_03 INTEGER,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  p_crv DOUBLE PRECISION,
  p_lvl DOUBLE PRECISION,
  p_coord DOUBLE PRECISION,
  p_anp DOUBLE PRECISION,
  p_int DOUBLE PRECISION,
  degr_crv DOUBLE PRECISION,
  degr_lvl DOUBLE PRECISION,
  degr_coord DOUBLE PRECISION,
  degr_anp DOUBLE PRECISION,
  enu_iznos_type_id INTEGER,
  enu_side_id INTEGER,
  enu_waycat_id INTEGER,
  radius_avg_circ DOUBLE PRECISION,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
   picture BLOB SUB_TYPE 0,
   picture_mime_type VARCHAR(64),
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_sections_id) REFERENCES speed_sections (id) ON DELETE CASCADE
);

-- speed_curve_mark: plan and level marks of a curve; crv_abs and lvl_abs in metres (evaluation by project
--   speeds).
--   Used by the ride result writer.
CREATE TABLE speed_curve_mark (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_curve_estim_id BIGINT NOT NULL,
  crv_abs DOUBLE PRECISION,
  crv_value DOUBLE PRECISION,
  lvl_abs DOUBLE PRECISION,
  lvl_value DOUBLE PRECISION,
  num_model_mark INTEGER,
  num_mark INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_curve_estim_id) REFERENCES speed_curve_estim (id) ON DELETE CASCADE
);

-- speed_elcurve_estim: curve elements: one circular part with its transitions (evaluation by project
--   speeds).
--   Used by the ride result writer.
CREATE TABLE speed_elcurve_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_curve_estim_id BIGINT NOT NULL,
  radius_model_number INTEGER,
  angle_model DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  radius_number INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  delta_coord_1 DOUBLE PRECISION,
  delta_coord_1_abs DOUBLE PRECISION,
  delta_anp_1 DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  o_crv_max_1 DOUBLE PRECISION,
  o_crv_avg_1 DOUBLE PRECISION,
  o_lvl_max_1 DOUBLE PRECISION,
  o_lvl_avg_1 DOUBLE PRECISION,
  o_crv_max_2 DOUBLE PRECISION,
  o_crv_avg_2 DOUBLE PRECISION,
  o_lvl_max_2 DOUBLE PRECISION,
  o_lvl_avg_2 DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_metr_5_12 DOUBLE PRECISION,
  wear_metr_12_15 DOUBLE PRECISION,
  wear_metr_15_20 DOUBLE PRECISION,
  wear_metr_over20 DOUBLE PRECISION,
  wear_sko DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent DOUBLE PRECISION,
  num_mark_1 INTEGER,
  num_mark_4 INTEGER,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  corr_wear DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  corr_wear_bug_percent DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  enu_grade_id INTEGER,
  is_limit_anp INTEGER,
  is_limit_psi INTEGER,
  is_limit_tap_1 INTEGER,
  is_limit_tap_2 INTEGER,
  is_limit_tap INTEGER,
  lvl_truck_optimal DOUBLE PRECISION,
  anp_truck_optimal DOUBLE PRECISION,
  val_pull_max DOUBLE PRECISION,
  val_pull_avg DOUBLE PRECISION,
  porog_pull DOUBLE PRECISION,
  is_actual INTEGER,
  delta_coord_2 DOUBLE PRECISION,
  delta_coord_2_abs DOUBLE PRECISION,
  delta_anp_2 DOUBLE PRECISION,
  delta_coord_3 DOUBLE PRECISION,
  delta_coord_3_abs DOUBLE PRECISION,
  delta_anp_3 DOUBLE PRECISION,
  delta_coord_4 DOUBLE PRECISION,
  delta_coord_4_abs DOUBLE PRECISION,
  delta_anp_4 DOUBLE PRECISION,
  num_mark_2 INTEGER,
  num_mark_3 INTEGER,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
  radius_avg_circ DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_curve_estim_id) REFERENCES speed_curve_estim (id) ON DELETE CASCADE
);

-- speed_curve_spdarea: speed areas of a curve, km/h (evaluation by project speeds).
--   Used by the ride result writer.
CREATE TABLE speed_curve_spdarea (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_curve_estim_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_curve_estim_id) REFERENCES speed_curve_estim (id) ON DELETE CASCADE
);

-- speed_elcurve_spdarea: speed areas of a curve element, km/h (evaluation by project speeds).
--   Used by the ride result writer.
CREATE TABLE speed_elcurve_spdarea (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_elcurve_estim_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_elcurve_estim_id) REFERENCES speed_elcurve_estim (id) ON DELETE CASCADE
);

-- speed_curve_picket_spd: speed limits per picket of a curve (evaluation by project speeds).
--   Used by the ride result writer.
CREATE TABLE speed_curve_picket_spd (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  speed_curve_estim_id BIGINT NOT NULL,
  km_piket INTEGER,
  num_piket INTEGER,
  is_limit_vkr_pass INTEGER,
  is_limit_vkr_truck INTEGER,
  is_limit_vpr_pass INTEGER,
  is_limit_vpr_truck INTEGER,
  is_limit_viz_pass INTEGER,
  is_limit_viz_truck INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (speed_curve_estim_id) REFERENCES speed_curve_estim (id) ON DELETE CASCADE
);

-- ====================================================================================================
-- Repair projects and repair estimates
-- ====================================================================================================

-- repair_project: repair projects of a way: section, dates, kind, categories before and after, the project
--   description html.
--   Used by the passport loading, the evaluation, the graphs, the repair program, the report program, the
--   database editor, the GORS imports and the EKASUI imports.
CREATE TABLE repair_project (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  adm_way_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  start_date DATE,
  end_date DATE DEFAULT '9999-12-31',
  enu_repair_type_id INTEGER,
  enu_manage_uklon_id INTEGER,
  category_br INTEGER,
  category_ar INTEGER,
  speed_br INTEGER,
  pms DOUBLE PRECISION,
  name VARCHAR(255),
  norma INTEGER,
  html BLOB SUB_TYPE TEXT,
  rowstamp BIGINT,
  bpd_id INTEGER,
  ekasui_road_id BIGINT,
  FOREIGN KEY (ekasui_road_id) REFERENCES adm_road (id) ON DELETE SET NULL,
  FOREIGN KEY (adm_way_id) REFERENCES adm_way (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPAIR unique (adm_way_id, start_date, start_km, start_m),
  CONSTRAINT VALID_REPAIR_PERIOD check (start_date <= end_date),
  CONSTRAINT CHECK_REPAIR_SECTION check (start_km < end_km or (start_km = end_km and start_m < end_m))
);
CREATE INDEX IDX_REPAIR_PROJECT_BPD ON repair_project (bpd_id);

-- repair_speeds: project speeds of a repair; speed1 passenger, speed2 freight, km/h.
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_speeds (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT CHECK_REPAIR_SPEEDS check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT CHECK_REPAIR_SPEEDS_V_VALUE check (speed1 <= 250 and speed2 <= 140)
);

-- repair_train: train categories with project speeds of a repair.
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_train (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE
);

-- repair_speed_tr: project speeds of one train category of a repair, km/h.
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_speed_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_train_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  speed INTEGER,
  FOREIGN KEY (repair_train_id) REFERENCES repair_train (id) ON DELETE CASCADE,
  CONSTRAINT CHECK_REPAIR_SPEED_TR check (start_km < end_km or (start_km = end_km and start_m < end_m)),
  CONSTRAINT CHECK_REPSPEED_TR check (speed <= 350)
);

-- repair_curves: project curves of a repair: prradius m, prlevel mm, transition lengths m.
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_curves (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  prradius DOUBLE PRECISION,
  prlevel DOUBLE PRECISION,
  enu_norma_width_id INTEGER,
  prlength1 DOUBLE PRECISION,
  prlength2 DOUBLE PRECISION,
  enu_side_id INTEGER,
  num_curve INTEGER,
  col_radius INTEGER,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPAIR_CURVES unique (repair_project_id, start_km, start_m),
  CONSTRAINT REPAIR_CURVE_RADIUS check (prradius > 0)
);

-- repair_norma_level: project cross level norms of a repair.
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_norma_level (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  start_km INTEGER,
  start_m DOUBLE PRECISION,
  end_km INTEGER,
  end_m DOUBLE PRECISION,
  enu_norma_level_id INTEGER,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT CHECK_REPAIR_NLEVEL check (start_km < end_km or (start_km = end_km and start_m < end_m))
);

-- repair_profmarks: project profile marks of a repair (km, m, profile height).
--   Used by the passport loading, the evaluation, the graphs, the repair program and the database editor.
CREATE TABLE repair_profmarks (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  profile DOUBLE PRECISION,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPAIR_PROFMARKS unique (repair_project_id, km, m)
);

-- repair_opmarks: project operator marks of a repair (km, m, profile).
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_opmarks (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  km INTEGER,
  m DOUBLE PRECISION,
  profile DOUBLE PRECISION,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPAIR_OPMARKS unique (repair_project_id, km, m)
);

-- repair_oversteps: planned overstep counts per kilometre of a repair.
--   Used by the passport loading, the repair program and the database editor.
CREATE TABLE repair_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  km INTEGER,
  ove2 INTEGER,
  ove3 INTEGER,
  ove4 INTEGER,
  enu_grade_id INTEGER,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPAIR_OVERSTEPS unique (repair_project_id, km)
);

-- repair_estim: an evaluation of a repair project.
--   Used by the ride result writer, the repair program and the GORS imports.
CREATE TABLE repair_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_project_id BIGINT NOT NULL,
  date_estim TIMESTAMP,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_project_id) REFERENCES repair_project (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPAIR_ESTIM unique (repair_project_id, date_estim)
);

-- repair_sections: the sections (before, after the repair) of a repair estimate, each by one ride.
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_sections (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_estim_id BIGINT NOT NULL,
  msr_trail_id BIGINT,
  enu_repair_section_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  date_estim TIMESTAMP,
  sssp DOUBLE PRECISION,
  max_uklon DOUBLE PRECISION,
  max_reduced_uklon DOUBLE PRECISION,
  max_razn_ukl DOUBLE PRECISION,
  mid_ukl_nerprof DOUBLE PRECISION,
  min_len_elprof DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_estim_id) REFERENCES repair_estim (id) ON DELETE CASCADE,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE SET NULL,
  CONSTRAINT UNQ_REPAIR_SECTIONS unique (repair_estim_id, enu_repair_section_type_id, msr_trail_id)
);

-- repair_km_estim: kilometre estimates of a repair section.
--   Used by the repair program.
CREATE TABLE repair_km_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_sections_id BIGINT NOT NULL,
  num_km INTEGER,
  enu_grade_id INTEGER,
  enu_grk_grade_id INTEGER,
  enu_sssp_grade_id INTEGER,
  max_razn_ukl DOUBLE PRECISION,
  max_razn_ukl_len DOUBLE PRECISION,
  ner_plan DOUBLE PRECISION,
  ner_prof DOUBLE PRECISION,
  otkl_level DOUBLE PRECISION,
  otkl_shk_minus DOUBLE PRECISION,
  otkl_shk_plus DOUBLE PRECISION,
  ove2 INTEGER,
  ove3 INTEGER,
  ove4 INTEGER,
  penalty DOUBLE PRECISION,
  sssp DOUBLE PRECISION,
  spd_max_grk INTEGER,
  spd_vdp_grk INTEGER,
  spd_vdp_pass INTEGER,
  picture_grk BLOB SUB_TYPE 0,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_sections_id) REFERENCES repair_sections (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_KM_ESTIM_REPAIR unique (repair_sections_id, num_km)
);

-- repair_ovr_km: oversteps of a kilometre estimate of a repair.
--   Used by the repair program.
CREATE TABLE repair_ovr_km (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_km_estim_id BIGINT NOT NULL,
  enu_ovr_rep_type_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  max_abs DOUBLE PRECISION,
  val DOUBLE PRECISION,
  len DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_km_estim_id) REFERENCES repair_km_estim (id) ON DELETE CASCADE
);

-- repair_count_oversteps: scored kilometres of a repair section.
--   Used by the repair program.
CREATE TABLE repair_count_oversteps (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_sections_id BIGINT NOT NULL,
  km INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  first_overstep_coord DOUBLE PRECISION,
  last_overstep_coord DOUBLE PRECISION,
  suzh1 DOUBLE PRECISION,
  suzh4 DOUBLE PRECISION,
  ush1 DOUBLE PRECISION,
  ush4 DOUBLE PRECISION,
  u1 DOUBLE PRECISION,
  u2 DOUBLE PRECISION,
  u3 DOUBLE PRECISION,
  u4 DOUBLE PRECISION,
  p1 DOUBLE PRECISION,
  p4 DOUBLE PRECISION,
  pr1_left DOUBLE PRECISION,
  pr4_left DOUBLE PRECISION,
  pr1_right DOUBLE PRECISION,
  pr4_right DOUBLE PRECISION,
  r1 DOUBLE PRECISION,
  r4 DOUBLE PRECISION,
  rnr1 DOUBLE PRECISION,
  rnr4 DOUBLE PRECISION,
  rst1 DOUBLE PRECISION,
  rst4 DOUBLE PRECISION,
  plu DOUBLE PRECISION,
  ur_minus DOUBLE PRECISION,
  npsh DOUBLE PRECISION,
  ur DOUBLE PRECISION,
  usk DOUBLE PRECISION,
  usk_sk DOUBLE PRECISION,
  oshk DOUBLE PRECISION,
  olevel DOUBLE PRECISION,
  three_pr_left DOUBLE PRECISION,
  three_pr_right DOUBLE PRECISION,
  three_pr DOUBLE PRECISION,
  three_p DOUBLE PRECISION,
  three_r_left DOUBLE PRECISION,
  three_r_right DOUBLE PRECISION,
  r_plus_pr DOUBLE PRECISION,
  r_plus_p DOUBLE PRECISION,
  k100 DOUBLE PRECISION,
  k60 DOUBLE PRECISION,
  sh10 DOUBLE PRECISION,
  three_st DOUBLE PRECISION,
  zaz DOUBLE PRECISION,
  izn DOUBLE PRECISION,
  pr_is DOUBLE PRECISION,
  ner_prof DOUBLE PRECISION,
  three_rp DOUBLE PRECISION,
  oshp DOUBLE PRECISION,
  vert_long_jag DOUBLE PRECISION,
  gor_long_jag DOUBLE PRECISION,
  penalty DOUBLE PRECISION,
  crv_penalty DOUBLE PRECISION,
  extra_penalty DOUBLE PRECISION,
  enu_summ_mark_id INTEGER,
  enu_grk_mark_id INTEGER,
  has_restriction INTEGER,
  crv_has_restriction DOUBLE PRECISION,
  extra_has_restriction DOUBLE PRECISION,
  work_len DOUBLE PRECISION,
  relative_len DOUBLE PRECISION,
  speed INTEGER,
  speedlim INTEGER,
  speedlim_grk INTEGER,
  speed1 INTEGER,
  speed2 INTEGER,
  speed3 INTEGER,
  speedlim1 INTEGER,
  speedlim2 INTEGER,
  speedlim3 INTEGER,
  has_tmp_restriction INTEGER,
  is_low_intens_line INTEGER,
  comment VARCHAR(1000),
  grk_comment VARCHAR(1000),
  extra_comment VARCHAR(1000),
  picture_grk BLOB SUB_TYPE 0,
  picture_dop BLOB SUB_TYPE 0,
  penalty_before_corr DOUBLE PRECISION,
  suzh2 DOUBLE PRECISION,
  suzh3 DOUBLE PRECISION,
  ush2 DOUBLE PRECISION,
  ush3 DOUBLE PRECISION,
  p2 DOUBLE PRECISION,
  p3 DOUBLE PRECISION,
  pr2_left DOUBLE PRECISION,
  pr3_left DOUBLE PRECISION,
  pr2_right DOUBLE PRECISION,
  pr3_right DOUBLE PRECISION,
  r2 DOUBLE PRECISION,
  r3 DOUBLE PRECISION,
  rnr2 DOUBLE PRECISION,
  rnr3 DOUBLE PRECISION,
  rst2 DOUBLE PRECISION,
  rst3 DOUBLE PRECISION,
  enu_summ_mark_before_corr INTEGER,
  redecodedkms DOUBLE PRECISION,
  vkespkmdata DOUBLE PRECISION,
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_sections_id) REFERENCES repair_sections (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_COMPLETE_FILL unique (repair_sections_id, km)
);

-- repair_sssp_in_year: SSSP of a way in the year of the repair.
--   Used by the repair program.
CREATE TABLE repair_sssp_in_year (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_estim_id BIGINT NOT NULL,
  msr_trail_id BIGINT,
  num_km INTEGER,
  sssp DOUBLE PRECISION,
  repairkmestimate DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_estim_id) REFERENCES repair_estim (id) ON DELETE CASCADE,
  FOREIGN KEY (msr_trail_id) REFERENCES msr_trail (id) ON DELETE SET NULL
);

-- repair_curve_estim: curves (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_curve_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  msr_plan_elem_id BIGINT NOT NULL,
  repair_sections_id BIGINT,
  number_in_repair INTEGER,
  num_pasp INTEGER,
  angle_model DOUBLE PRECISION,
  enu_model_status_id INTEGER,
  description VARCHAR(1000),
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  number_in_trail INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  incr_width_plus_max DOUBLE PRECISION,
  incr_width_plus_avg DOUBLE PRECISION,
  incr_width_minus_max DOUBLE PRECISION,
  incr_width_minus_avg DOUBLE PRECISION,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  wear_len_over6 DOUBLE PRECISION,
  wear_len_over10 DOUBLE PRECISION,
  wear_len_over15 DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent_1 DOUBLE PRECISION,
  tangent_2 DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  anp_truck_max_v60 DOUBLE PRECISION,
  anp_truck_avg_v60 DOUBLE PRECISION,
  spd_anp_plus_03 INTEGER,
  spd_anp_minus_03 INTEGER,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  p_crv DOUBLE PRECISION,
  p_lvl DOUBLE PRECISION,
  p_coord DOUBLE PRECISION,
  p_anp DOUBLE PRECISION,
  p_int DOUBLE PRECISION,
  degr_crv DOUBLE PRECISION,
  degr_lvl DOUBLE PRECISION,
  degr_coord DOUBLE PRECISION,
  degr_anp DOUBLE PRECISION,
  enu_iznos_type_id INTEGER,
  enu_side_id INTEGER,
  enu_waycat_id INTEGER,
  radius_avg_circ DOUBLE PRECISION,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
   picture BLOB SUB_TYPE 0,
   picture_mime_type VARCHAR(64),
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (msr_plan_elem_id) REFERENCES msr_plan_elem (id) ON DELETE CASCADE,
  FOREIGN KEY (repair_sections_id) REFERENCES repair_sections (id) ON DELETE CASCADE
);

-- repair_curve_mark: plan and level marks of a curve; crv_abs and lvl_abs in metres (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_curve_mark (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_curve_estim_id BIGINT NOT NULL,
  crv_abs DOUBLE PRECISION,
  crv_value DOUBLE PRECISION,
  lvl_abs DOUBLE PRECISION,
  lvl_value DOUBLE PRECISION,
  num_model_mark INTEGER,
  num_mark INTEGER,
  latitude DOUBLE PRECISION,
  longitude DOUBLE PRECISION,
  altitude DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_curve_estim_id) REFERENCES repair_curve_estim (id) ON DELETE CASCADE
);

-- repair_elcurve_estim: curve elements: one circular part with its transitions (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_elcurve_estim (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_curve_estim_id BIGINT NOT NULL,
  radius_model_number INTEGER,
  angle_model DOUBLE PRECISION,
  level_fact_avg_circ DOUBLE PRECISION,
  level_pasp_avg_circ DOUBLE PRECISION,
  level_pasp_max_circ DOUBLE PRECISION,
  level_pasp_min_circ DOUBLE PRECISION,
  olevel_max_1 DOUBLE PRECISION,
  olevel_avg_1 DOUBLE PRECISION,
  olevel_max_2 DOUBLE PRECISION,
  olevel_avg_2 DOUBLE PRECISION,
  anp_pass DOUBLE PRECISION,
  anp_truck DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_pass DOUBLE PRECISION,
  psi_truck DOUBLE PRECISION,
  plan_delta_avg DOUBLE PRECISION,
  plan_delta_max DOUBLE PRECISION,
  level_delta_avg DOUBLE PRECISION,
  level_delta_max DOUBLE PRECISION,
  radius_number INTEGER,
  angle DOUBLE PRECISION,
  lvl_avg_circ DOUBLE PRECISION,
  delta_coord_1 DOUBLE PRECISION,
  delta_coord_1_abs DOUBLE PRECISION,
  delta_anp_1 DOUBLE PRECISION,
  lvl_max_circ DOUBLE PRECISION,
  lvl_min_circ DOUBLE PRECISION,
  anp_pass_max_porog DOUBLE PRECISION,
  anp_pass_avg_porog DOUBLE PRECISION,
  anp_truck_max_porog DOUBLE PRECISION,
  anp_truck_avg_porog DOUBLE PRECISION,
  psi_pass_max_porog DOUBLE PRECISION,
  psi_truck_max_porog DOUBLE PRECISION,
  o_crv_max_1 DOUBLE PRECISION,
  o_crv_avg_1 DOUBLE PRECISION,
  o_lvl_max_1 DOUBLE PRECISION,
  o_lvl_avg_1 DOUBLE PRECISION,
  o_crv_max_2 DOUBLE PRECISION,
  o_crv_avg_2 DOUBLE PRECISION,
  o_lvl_max_2 DOUBLE PRECISION,
  o_lvl_avg_2 DOUBLE PRECISION,
  wear_avg DOUBLE PRECISION,
  wear_max DOUBLE PRECISION,
  wear_metr_5_12 DOUBLE PRECISION,
  wear_metr_12_15 DOUBLE PRECISION,
  wear_metr_15_20 DOUBLE PRECISION,
  wear_metr_over20 DOUBLE PRECISION,
  wear_sko DOUBLE PRECISION,
  degr_wear_max DOUBLE PRECISION,
  tangent DOUBLE PRECISION,
  num_mark_1 INTEGER,
  num_mark_4 INTEGER,
  wear_unload_avg DOUBLE PRECISION,
  wear_unload_max DOUBLE PRECISION,
  wear_unload_bug_percent DOUBLE PRECISION,
  ext_wear_max DOUBLE PRECISION,
  width_avg_circ DOUBLE PRECISION,
  width_max_circ DOUBLE PRECISION,
  width_min_circ DOUBLE PRECISION,
  corr_wear DOUBLE PRECISION,
  wear_bug_percent DOUBLE PRECISION,
  width_bug_percent DOUBLE PRECISION,
  corr_wear_bug_percent DOUBLE PRECISION,
  anp_pass_max DOUBLE PRECISION,
  anp_pass_max_abs DOUBLE PRECISION,
  anp_truck_max DOUBLE PRECISION,
  anp_pass_avg DOUBLE PRECISION,
  anp_truck_avg DOUBLE PRECISION,
  psi_pass_max DOUBLE PRECISION,
  psi_pass_max_abs DOUBLE PRECISION,
  psi_truck_max DOUBLE PRECISION,
  enu_grade_id INTEGER,
  is_limit_anp INTEGER,
  is_limit_psi INTEGER,
  is_limit_tap_1 INTEGER,
  is_limit_tap_2 INTEGER,
  is_limit_tap INTEGER,
  lvl_truck_optimal DOUBLE PRECISION,
  anp_truck_optimal DOUBLE PRECISION,
  val_pull_max DOUBLE PRECISION,
  val_pull_avg DOUBLE PRECISION,
  porog_pull DOUBLE PRECISION,
  is_actual INTEGER,
  delta_coord_2 DOUBLE PRECISION,
  delta_coord_2_abs DOUBLE PRECISION,
  delta_anp_2 DOUBLE PRECISION,
  delta_coord_3 DOUBLE PRECISION,
  delta_coord_3_abs DOUBLE PRECISION,
  delta_anp_3 DOUBLE PRECISION,
  delta_coord_4 DOUBLE PRECISION,
  delta_coord_4_abs DOUBLE PRECISION,
  delta_anp_4 DOUBLE PRECISION,
  num_mark_2 INTEGER,
  num_mark_3 INTEGER,
  radius_max_circ DOUBLE PRECISION,
  radius_min_circ DOUBLE PRECISION,
  radius_avg_circ DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_curve_estim_id) REFERENCES repair_curve_estim (id) ON DELETE CASCADE
);

-- repair_curve_anp_tr: unbalanced acceleration of a curve by train category (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_curve_anp_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_curve_estim_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  anp DOUBLE PRECISION,
  psi DOUBLE PRECISION,
  anp_max DOUBLE PRECISION,
  anp_max_abs DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_max DOUBLE PRECISION,
  psi_max_abs DOUBLE PRECISION,
  anp_max_porog DOUBLE PRECISION,
  anp_avg_porog DOUBLE PRECISION,
  psi_max_porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_curve_estim_id) REFERENCES repair_curve_estim (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPCURVE_ANP_TR unique (repair_curve_estim_id, enu_type_train_id)
);

-- repair_elcurve_anp_tr: unbalanced acceleration of a curve element by train category (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_elcurve_anp_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_elcurve_estim_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  anp DOUBLE PRECISION,
  psi DOUBLE PRECISION,
  anp_max DOUBLE PRECISION,
  anp_max_abs DOUBLE PRECISION,
  anp_avg DOUBLE PRECISION,
  psi_max DOUBLE PRECISION,
  psi_max_abs DOUBLE PRECISION,
  anp_max_porog DOUBLE PRECISION,
  anp_avg_porog DOUBLE PRECISION,
  psi_max_porog DOUBLE PRECISION,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_elcurve_estim_id) REFERENCES repair_elcurve_estim (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPELCRV_ANP_TR unique (repair_elcurve_estim_id, enu_type_train_id)
);

-- repair_curve_spdarea: speed areas of a curve, km/h (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_curve_spdarea (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_curve_estim_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_curve_estim_id) REFERENCES repair_curve_estim (id) ON DELETE CASCADE
);

-- repair_curve_spdarea_tr: speed areas of a curve by train category, km/h (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_curve_spdarea_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_curve_estim_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel INTEGER,
  spd_vpz INTEGER,
  spd_vkr INTEGER,
  spd_viz INTEGER,
  spd_vpr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_curve_estim_id) REFERENCES repair_curve_estim (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPCRV_SPD_TR unique (repair_curve_estim_id, enu_type_train_id, start_abs)
);

-- repair_elcurve_spdarea: speed areas of a curve element, km/h (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_elcurve_spdarea (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_elcurve_estim_id BIGINT NOT NULL,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel_pass INTEGER,
  spd_vmodel_truck INTEGER,
  spd_vmodel_avg INTEGER,
  spd_vpz_pass INTEGER,
  spd_vpz_truck INTEGER,
  spd_vkr_pass INTEGER,
  spd_vkr_truck INTEGER,
  spd_viz_pass INTEGER,
  spd_viz_truck INTEGER,
  spd_vpr_pass INTEGER,
  spd_vpr_truck INTEGER,
  spd_vizn INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_elcurve_estim_id) REFERENCES repair_elcurve_estim (id) ON DELETE CASCADE
);

-- repair_elcurve_spdarea_tr: speed areas of a curve element by train category, km/h (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_elcurve_spdarea_tr (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_elcurve_estim_id BIGINT NOT NULL,
  enu_type_train_id INTEGER,
  start_abs DOUBLE PRECISION,
  end_abs DOUBLE PRECISION,
  spd_vmodel INTEGER,
  spd_vpz INTEGER,
  spd_vkr INTEGER,
  spd_viz INTEGER,
  spd_vpr INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_elcurve_estim_id) REFERENCES repair_elcurve_estim (id) ON DELETE CASCADE,
  CONSTRAINT UNQ_REPELCRV_SPD_TR unique (repair_elcurve_estim_id, enu_type_train_id, start_abs)
);

-- repair_curve_picket_spd: speed limits per picket of a curve (repair estimate).
--   Used by the ride result writer and the repair program.
CREATE TABLE repair_curve_picket_spd (
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  repair_curve_estim_id BIGINT NOT NULL,
  km_piket INTEGER,
  num_piket INTEGER,
  is_limit_vkr_pass INTEGER,
  is_limit_vkr_truck INTEGER,
  is_limit_vpr_pass INTEGER,
  is_limit_vpr_truck INTEGER,
  is_limit_viz_pass INTEGER,
  is_limit_viz_truck INTEGER,
  prog_version VARCHAR(255),
  date_comp TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY (repair_curve_estim_id) REFERENCES repair_curve_estim (id) ON DELETE CASCADE
);

-- ====================================================================================================
-- Row dates: date_comp always holds the time at which a result row was last written
-- ====================================================================================================

SET TERM ^ ;

CREATE TRIGGER dc_srv_report FOR srv_report ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_trail FOR stw_trail ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_opmark FOR stw_opmark ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_trail FOR msr_trail ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_oversteps FOR msr_oversteps ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_speedlim_ovrst FOR msr_speedlim_ovrst ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_count_oversteps FOR msr_count_oversteps ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_speedlim_count_ovrst FOR msr_speedlim_count_ovrst ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_check_sections FOR msr_check_sections ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_pulled_rails FOR msr_pulled_rails ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_jag_plan_profile FOR msr_jag_plan_profile ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_way_marker FOR msr_way_marker ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_ovr_canting FOR msr_ovr_canting ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_sections_canting FOR msr_sections_canting ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_ppr_stat_picket FOR msr_ppr_stat_picket ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_opmark FOR msr_opmark ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_nst_km FOR msr_nst_km ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_spala_marker FOR msr_spala_marker ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_impulse_jag FOR msr_impulse_jag ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_railgap FOR msr_railgap ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_profile_elem FOR msr_profile_elem ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_cutting FOR msr_cutting ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_exit_side_railway FOR msr_exit_side_railway ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_equiv_taper FOR msr_equiv_taper ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_sssp_km FOR msr_sssp_km ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_sssp_picket FOR msr_sssp_picket ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_uklon FOR msr_uklon ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_uskor FOR msr_uskor ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_jag_uskor FOR msr_jag_uskor ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_wear_picket FOR msr_wear_picket ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_short_jag FOR msr_short_jag ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_ballast_prism FOR msr_ballast_prism ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_crosstie_box_fill FOR msr_crosstie_box_fill ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_zaz FOR msr_zaz ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_zaz_magn FOR msr_zaz_magn ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_per_kuz FOR msr_per_kuz ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_per_tel FOR msr_per_tel ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_plan_elem FOR msr_plan_elem ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve FOR msr_curve ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_mark FOR msr_curve_mark ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve FOR msr_elcurve ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_anp_tr FOR msr_curve_anp_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_anp_tr FOR msr_elcurve_anp_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_spdarea_prk FOR msr_curve_spdarea_prk ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_spdarea_tr FOR msr_curve_spdarea_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_spdarea_prk FOR msr_elcurve_spdarea_prk ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_spdarea_tr FOR msr_elcurve_spdarea_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_picket_spd_prk FOR msr_curve_picket_spd_prk ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_picket_wear FOR msr_curve_picket_wear ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_rails_length FOR msr_rails_length ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_wear_density FOR msr_wear_density ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_wear_oversteps FOR msr_wear_oversteps ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_wear_unload_oversteps FOR msr_wear_unload_oversteps ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_ext_wear_oversteps FOR msr_ext_wear_oversteps ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_wear_len FOR msr_wear_len ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_spd_vspr FOR msr_spd_vspr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_plan_elem_model FOR msr_plan_elem_model ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_model FOR msr_curve_model ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_mark_model FOR msr_curve_mark_model ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_model FOR msr_elcurve_model ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_model_anp_tr FOR msr_curve_model_anp_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_model_anp_tr FOR msr_elcurve_model_anp_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_model_spdarea FOR msr_curve_model_spdarea ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_curve_model_spdarea_tr FOR msr_curve_model_spdarea_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_model_spdarea FOR msr_elcurve_model_spdarea ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_elcurve_model_spdarea_tr FOR msr_elcurve_model_spdarea_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_msr_line_elem_model FOR msr_line_elem_model ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_plan_elem FOR stw_plan_elem ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_curve FOR stw_curve ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_curve_mark FOR stw_curve_mark ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_elcurve FOR stw_elcurve ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_curve_spdarea_prk FOR stw_curve_spdarea_prk ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_elcurve_spdarea_prk FOR stw_elcurve_spdarea_prk ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_stw_curve_picket_spd_prk FOR stw_curve_picket_spd_prk ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_sections FOR speed_sections ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_km_estim FOR speed_km_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_curve_estim FOR speed_curve_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_curve_mark FOR speed_curve_mark ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_elcurve_estim FOR speed_elcurve_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_curve_spdarea FOR speed_curve_spdarea ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_elcurve_spdarea FOR speed_elcurve_spdarea ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_speed_curve_picket_spd FOR speed_curve_picket_spd ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_estim FOR repair_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_sections FOR repair_sections ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_km_estim FOR repair_km_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_ovr_km FOR repair_ovr_km ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_count_oversteps FOR repair_count_oversteps ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_sssp_in_year FOR repair_sssp_in_year ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_curve_estim FOR repair_curve_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_curve_mark FOR repair_curve_mark ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_elcurve_estim FOR repair_elcurve_estim ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_curve_anp_tr FOR repair_curve_anp_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_elcurve_anp_tr FOR repair_elcurve_anp_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_curve_spdarea FOR repair_curve_spdarea ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_curve_spdarea_tr FOR repair_curve_spdarea_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_elcurve_spdarea FOR repair_elcurve_spdarea ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_elcurve_spdarea_tr FOR repair_elcurve_spdarea_tr ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

CREATE TRIGGER dc_repair_curve_picket_spd FOR repair_curve_picket_spd ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS
BEGIN
  new.date_comp = CURRENT_TIMESTAMP;
END^

SET TERM ; ^

-- ====================================================================================================
-- Passport changes: every change of a way's passport rows records its time in srv_way_change
-- ====================================================================================================

SET TERM ^ ;

CREATE TRIGGER wc_tpl_nst_km_period FOR tpl_nst_km_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_nst_km FOR tpl_nst_km ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  -- A kilometre's start is a cache of the lengths before it, whose changes are recorded as they are made: an update
  -- of the start alone (the cache cleared or computed again, the start of a kilometre whose start is unknown cleared
  -- again) is no change of the way.
  IF (UPDATING AND new.id = old.id
      AND new.tpl_nst_km_period_id = old.tpl_nst_km_period_id AND new.km IS NOT DISTINCT FROM old.km
      AND new.start_m IS NOT DISTINCT FROM old.start_m AND new.end_m IS NOT DISTINCT FROM old.end_m
      AND new.len IS NOT DISTINCT FROM old.len AND new.rowstamp IS NOT DISTINCT FROM old.rowstamp
      AND new.bpd_id IS NOT DISTINCT FROM old.bpd_id
      AND new.ekasui_road_id IS NOT DISTINCT FROM old.ekasui_road_id) THEN
    EXIT;
  SELECT p.adm_way_id FROM tpl_nst_km_period p WHERE p.id = COALESCE(new.tpl_nst_km_period_id, old.tpl_nst_km_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_nst_km_period_id IS DISTINCT FROM new.tpl_nst_km_period_id) THEN
    SELECT p.adm_way_id FROM tpl_nst_km_period p WHERE p.id = old.tpl_nst_km_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_switch_period FOR tpl_switch_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_switch FOR tpl_switch ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_switch_period p WHERE p.id = COALESCE(new.tpl_switch_period_id, old.tpl_switch_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_switch_period_id IS DISTINCT FROM new.tpl_switch_period_id) THEN
    SELECT p.adm_way_id FROM tpl_switch_period p WHERE p.id = old.tpl_switch_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_station_section_period FOR tpl_station_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_peregon FOR tpl_peregon ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_station_section_period p WHERE p.id = COALESCE(new.tpl_station_section_period_id, old.tpl_station_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_station_section_period_id IS DISTINCT FROM new.tpl_station_section_period_id) THEN
    SELECT p.adm_way_id FROM tpl_station_section_period p WHERE p.id = old.tpl_station_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_station_section FOR tpl_station_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_station_section_period p WHERE p.id = COALESCE(new.tpl_station_section_period_id, old.tpl_station_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_station_section_period_id IS DISTINCT FROM new.tpl_station_section_period_id) THEN
    SELECT p.adm_way_id FROM tpl_station_section_period p WHERE p.id = old.tpl_station_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_dist_section_period FOR tpl_dist_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_dist_section FOR tpl_dist_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_dist_section_period p WHERE p.id = COALESCE(new.tpl_dist_section_period_id, old.tpl_dist_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_dist_section_period_id IS DISTINCT FROM new.tpl_dist_section_period_id) THEN
    SELECT p.adm_way_id FROM tpl_dist_section_period p WHERE p.id = old.tpl_dist_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_pchu_section_period FOR tpl_pchu_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_pchu_section FOR tpl_pchu_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_pchu_section_period p WHERE p.id = COALESCE(new.tpl_pchu_section_period_id, old.tpl_pchu_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_pchu_section_period_id IS DISTINCT FROM new.tpl_pchu_section_period_id) THEN
    SELECT p.adm_way_id FROM tpl_pchu_section_period p WHERE p.id = old.tpl_pchu_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_pd_section_period FOR tpl_pd_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_pd_section FOR tpl_pd_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_pd_section_period p WHERE p.id = COALESCE(new.tpl_pd_section_period_id, old.tpl_pd_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_pd_section_period_id IS DISTINCT FROM new.tpl_pd_section_period_id) THEN
    SELECT p.adm_way_id FROM tpl_pd_section_period p WHERE p.id = old.tpl_pd_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_pdb_section_period FOR tpl_pdb_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_tpl_pdb_section FOR tpl_pdb_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM tpl_pdb_section_period p WHERE p.id = COALESCE(new.tpl_pdb_section_period_id, old.tpl_pdb_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.tpl_pdb_section_period_id IS DISTINCT FROM new.tpl_pdb_section_period_id) THEN
    SELECT p.adm_way_id FROM tpl_pdb_section_period p WHERE p.id = old.tpl_pdb_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_speed_period FOR apr_speed_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_speed FOR apr_speed ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_speed_period p WHERE p.id = COALESCE(new.apr_speed_period_id, old.apr_speed_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_speed_period_id IS DISTINCT FROM new.apr_speed_period_id) THEN
    SELECT p.adm_way_id FROM apr_speed_period p WHERE p.id = old.apr_speed_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_speed_tr_period FOR apr_speed_tr_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_speed_tr FOR apr_speed_tr ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_speed_tr_period p WHERE p.id = COALESCE(new.apr_speed_tr_period_id, old.apr_speed_tr_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_speed_tr_period_id IS DISTINCT FROM new.apr_speed_tr_period_id) THEN
    SELECT p.adm_way_id FROM apr_speed_tr_period p WHERE p.id = old.apr_speed_tr_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_tempspeed_period FOR apr_tempspeed_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_tempspeed FOR apr_tempspeed ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_tempspeed_period p WHERE p.id = COALESCE(new.apr_tempspeed_period_id, old.apr_tempspeed_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_tempspeed_period_id IS DISTINCT FROM new.apr_tempspeed_period_id) THEN
    SELECT p.adm_way_id FROM apr_tempspeed_period p WHERE p.id = old.apr_tempspeed_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_norma_width_period FOR apr_norma_width_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_norma_width FOR apr_norma_width ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_norma_width_period p WHERE p.id = COALESCE(new.apr_norma_width_period_id, old.apr_norma_width_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_norma_width_period_id IS DISTINCT FROM new.apr_norma_width_period_id) THEN
    SELECT p.adm_way_id FROM apr_norma_width_period p WHERE p.id = old.apr_norma_width_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_norma_level_period FOR apr_norma_level_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_norma_level FOR apr_norma_level ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_norma_level_period p WHERE p.id = COALESCE(new.apr_norma_level_period_id, old.apr_norma_level_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_norma_level_period_id IS DISTINCT FROM new.apr_norma_level_period_id) THEN
    SELECT p.adm_way_id FROM apr_norma_level_period p WHERE p.id = old.apr_norma_level_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_waycat_period FOR apr_waycat_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_waycat FOR apr_waycat ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_waycat_period p WHERE p.id = COALESCE(new.apr_waycat_period_id, old.apr_waycat_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_waycat_period_id IS DISTINCT FROM new.apr_waycat_period_id) THEN
    SELECT p.adm_way_id FROM apr_waycat_period p WHERE p.id = old.apr_waycat_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_wayclass_period FOR apr_wayclass_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_wayclass FOR apr_wayclass ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_wayclass_period p WHERE p.id = COALESCE(new.apr_wayclass_period_id, old.apr_wayclass_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_wayclass_period_id IS DISTINCT FROM new.apr_wayclass_period_id) THEN
    SELECT p.adm_way_id FROM apr_wayclass_period p WHERE p.id = old.apr_wayclass_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_boltslot_period FOR apr_boltslot_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_boltslot FOR apr_boltslot ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_boltslot_period p WHERE p.id = COALESCE(new.apr_boltslot_period_id, old.apr_boltslot_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_boltslot_period_id IS DISTINCT FROM new.apr_boltslot_period_id) THEN
    SELECT p.adm_way_id FROM apr_boltslot_period p WHERE p.id = old.apr_boltslot_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_crossings_period FOR apr_crossings_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_crossings FOR apr_crossings ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_crossings_period p WHERE p.id = COALESCE(new.apr_crossings_period_id, old.apr_crossings_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_crossings_period_id IS DISTINCT FROM new.apr_crossings_period_id) THEN
    SELECT p.adm_way_id FROM apr_crossings_period p WHERE p.id = old.apr_crossings_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_profmarks_period FOR apr_profmarks_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_profmarks FOR apr_profmarks ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_profmarks_period p WHERE p.id = COALESCE(new.apr_profmarks_period_id, old.apr_profmarks_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_profmarks_period_id IS DISTINCT FROM new.apr_profmarks_period_id) THEN
    SELECT p.adm_way_id FROM apr_profmarks_period p WHERE p.id = old.apr_profmarks_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_crosstie_period FOR apr_crosstie_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_crosstie FOR apr_crosstie ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_crosstie_period p WHERE p.id = COALESCE(new.apr_crosstie_period_id, old.apr_crosstie_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_crosstie_period_id IS DISTINCT FROM new.apr_crosstie_period_id) THEN
    SELECT p.adm_way_id FROM apr_crosstie_period p WHERE p.id = old.apr_crosstie_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_straight_side_period FOR apr_straight_side_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_straight_side FOR apr_straight_side ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_straight_side_period p WHERE p.id = COALESCE(new.apr_straight_side_period_id, old.apr_straight_side_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_straight_side_period_id IS DISTINCT FROM new.apr_straight_side_period_id) THEN
    SELECT p.adm_way_id FROM apr_straight_side_period p WHERE p.id = old.apr_straight_side_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_check_sections_period FOR apr_check_sections_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_check_sections FOR apr_check_sections ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_check_sections_period p WHERE p.id = COALESCE(new.apr_check_sections_period_id, old.apr_check_sections_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_check_sections_period_id IS DISTINCT FROM new.apr_check_sections_period_id) THEN
    SELECT p.adm_way_id FROM apr_check_sections_period p WHERE p.id = old.apr_check_sections_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_long_rails_period FOR apr_long_rails_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_long_rails FOR apr_long_rails ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_long_rails_period p WHERE p.id = COALESCE(new.apr_long_rails_period_id, old.apr_long_rails_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_long_rails_period_id IS DISTINCT FROM new.apr_long_rails_period_id) THEN
    SELECT p.adm_way_id FROM apr_long_rails_period p WHERE p.id = old.apr_long_rails_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_rails_sections_period FOR apr_rails_sections_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_rails_sections FOR apr_rails_sections ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_rails_sections_period p WHERE p.id = COALESCE(new.apr_rails_sections_period_id, old.apr_rails_sections_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_rails_sections_period_id IS DISTINCT FROM new.apr_rails_sections_period_id) THEN
    SELECT p.adm_way_id FROM apr_rails_sections_period p WHERE p.id = old.apr_rails_sections_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_rails_brace_period FOR apr_rails_brace_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_rails_brace FOR apr_rails_brace ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_rails_brace_period p WHERE p.id = COALESCE(new.apr_rails_brace_period_id, old.apr_rails_brace_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_rails_brace_period_id IS DISTINCT FROM new.apr_rails_brace_period_id) THEN
    SELECT p.adm_way_id FROM apr_rails_brace_period p WHERE p.id = old.apr_rails_brace_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_cham_joint_period FOR apr_cham_joint_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_cham_joint FOR apr_cham_joint ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_cham_joint_period p WHERE p.id = COALESCE(new.apr_cham_joint_period_id, old.apr_cham_joint_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_cham_joint_period_id IS DISTINCT FROM new.apr_cham_joint_period_id) THEN
    SELECT p.adm_way_id FROM apr_cham_joint_period p WHERE p.id = old.apr_cham_joint_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_insulated_joint_period FOR apr_insulated_joint_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_insulated_joint FOR apr_insulated_joint ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_insulated_joint_period p WHERE p.id = COALESCE(new.apr_insulated_joint_period_id, old.apr_insulated_joint_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_insulated_joint_period_id IS DISTINCT FROM new.apr_insulated_joint_period_id) THEN
    SELECT p.adm_way_id FROM apr_insulated_joint_period p WHERE p.id = old.apr_insulated_joint_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_gnss_period FOR apr_gnss_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_gnss FOR apr_gnss ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_gnss_period p WHERE p.id = COALESCE(new.apr_gnss_period_id, old.apr_gnss_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_gnss_period_id IS DISTINCT FROM new.apr_gnss_period_id) THEN
    SELECT p.adm_way_id FROM apr_gnss_period p WHERE p.id = old.apr_gnss_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_rfid_period FOR apr_rfid_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_rfid FOR apr_rfid ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_rfid_period p WHERE p.id = COALESCE(new.apr_rfid_period_id, old.apr_rfid_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_rfid_period_id IS DISTINCT FROM new.apr_rfid_period_id) THEN
    SELECT p.adm_way_id FROM apr_rfid_period p WHERE p.id = old.apr_rfid_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_deform_subgrade_period FOR apr_deform_subgrade_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_deform_subgrade FOR apr_deform_subgrade ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_deform_subgrade_period p WHERE p.id = COALESCE(new.apr_deform_subgrade_period_id, old.apr_deform_subgrade_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_deform_subgrade_period_id IS DISTINCT FROM new.apr_deform_subgrade_period_id) THEN
    SELECT p.adm_way_id FROM apr_deform_subgrade_period p WHERE p.id = old.apr_deform_subgrade_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_traffic_period FOR apr_traffic_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_traffic FOR apr_traffic ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_traffic_period p WHERE p.id = COALESCE(new.apr_traffic_period_id, old.apr_traffic_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_traffic_period_id IS DISTINCT FROM new.apr_traffic_period_id) THEN
    SELECT p.adm_way_id FROM apr_traffic_period p WHERE p.id = old.apr_traffic_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_point_to_object_period FOR apr_point_to_object_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_point_to_object FOR apr_point_to_object ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_point_to_object_period p WHERE p.id = COALESCE(new.apr_point_to_object_period_id, old.apr_point_to_object_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_point_to_object_period_id IS DISTINCT FROM new.apr_point_to_object_period_id) THEN
    SELECT p.adm_way_id FROM apr_point_to_object_period p WHERE p.id = old.apr_point_to_object_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_curve_period FOR apr_curve_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_curve FOR apr_curve ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_curve_period p WHERE p.id = COALESCE(new.apr_curve_period_id, old.apr_curve_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_curve_period_id IS DISTINCT FROM new.apr_curve_period_id) THEN
    SELECT p.adm_way_id FROM apr_curve_period p WHERE p.id = old.apr_curve_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_crv_points FOR apr_crv_points ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A row moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_zline_period FOR apr_zline_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_zline_plan FOR apr_zline_plan ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_zline_period p WHERE p.id = COALESCE(new.apr_zline_period_id, old.apr_zline_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_zline_period_id IS DISTINCT FROM new.apr_zline_period_id) THEN
    SELECT p.adm_way_id FROM apr_zline_period p WHERE p.id = old.apr_zline_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_zline_level FOR apr_zline_level ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM apr_zline_period p WHERE p.id = COALESCE(new.apr_zline_period_id, old.apr_zline_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.apr_zline_period_id IS DISTINCT FROM new.apr_zline_period_id) THEN
    SELECT p.adm_way_id FROM apr_zline_period p WHERE p.id = old.apr_zline_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_lineclass FOR apr_lineclass ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A row moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_apr_testrun FOR apr_testrun ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A row moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_bld_bridge_section_period FOR bld_bridge_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_bld_bridge_section FOR bld_bridge_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM bld_bridge_section_period p WHERE p.id = COALESCE(new.bld_bridge_section_period_id, old.bld_bridge_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.bld_bridge_section_period_id IS DISTINCT FROM new.bld_bridge_section_period_id) THEN
    SELECT p.adm_way_id FROM bld_bridge_section_period p WHERE p.id = old.bld_bridge_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_bld_tunnel_section_period FOR bld_tunnel_section_period ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  way_id = COALESCE(new.adm_way_id, old.adm_way_id);
  -- A period moved to another way changes the way it leaves as well.
  IF (UPDATING AND old.adm_way_id <> new.adm_way_id) THEN
    left_way_id = old.adm_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

CREATE TRIGGER wc_bld_tunnel_section FOR bld_tunnel_section ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE left_way_id BIGINT;
BEGIN
  SELECT p.adm_way_id FROM bld_tunnel_section_period p WHERE p.id = COALESCE(new.bld_tunnel_section_period_id, old.bld_tunnel_section_period_id) INTO :way_id;
  -- A row moved to a period of another way changes the way it leaves as well.
  IF (UPDATING AND old.bld_tunnel_section_period_id IS DISTINCT FROM new.bld_tunnel_section_period_id) THEN
    SELECT p.adm_way_id FROM bld_tunnel_section_period p WHERE p.id = old.bld_tunnel_section_period_id INTO :left_way_id;
  -- Rows that go with their way or period have nothing left to record. Of two ways the lower id is recorded first,
  -- in the order in which the imports take ways, so that a move beside an import waits for it and never locks
  -- against it.
  IF (left_way_id < way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
  IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :way_id)) THEN
    UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:way_id, CURRENT_TIMESTAMP)
      MATCHING (adm_way_id);
  IF (left_way_id > way_id) THEN
    IF (EXISTS (SELECT 1 FROM adm_way w WHERE w.id = :left_way_id)) THEN
      UPDATE OR INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (:left_way_id, CURRENT_TIMESTAMP)
        MATCHING (adm_way_id);
END^

SET TERM ; ^

-- ====================================================================================================
-- Coordinates. A way coordinate (km, m) on a date becomes an absolute coordinate through the
-- non-standard kilometres of the way's period in force on that date: a kilometre is 1000 m long unless
-- tpl_nst_km gives its length, and the absolute coordinate of km k, metre m is
--   1000 * k + m + the sum of (len - 1000) over the non-standard kilometres before k.
-- Of two rows of one kilometre in a period the one written last (the greater id) gives its length; a row
-- without a length counts as 1000 m.
-- tpl_nst_km.abs_start caches the absolute coordinate of (km, start_m) of a non-standard kilometre, as
-- get_abscoord_base gives it on the start date of the row's period. Invariant: a cached start that is
-- not NULL is that value; NULL means "not known", and the coordinates are then computed from the lengths.
-- ====================================================================================================

SET TERM ^ ;

-- The non-standard kilometre period of a way in force on a date (the latest one that began before it).
CREATE PROCEDURE get_nst_km_period (way_id BIGINT, on_date DATE)
RETURNS (period_id BIGINT)
AS
BEGIN
  period_id = NULL;
  SELECT FIRST 1 p.id FROM tpl_nst_km_period p
    WHERE p.adm_way_id = :way_id AND p.start_date <= :on_date AND p.end_date >= :on_date
    ORDER BY p.start_date DESC
    INTO :period_id;
  SUSPEND;
END^

-- Absolute coordinate of (km, m) computed from the kilometre lengths alone.
CREATE PROCEDURE get_abscoord_base (way_id BIGINT, km INTEGER, m DOUBLE PRECISION, on_date DATE)
RETURNS (abscoord DOUBLE PRECISION)
AS
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE extra DOUBLE PRECISION;
BEGIN
  SELECT period_id FROM get_nst_km_period(:way_id, :on_date) INTO :period_id;
  extra = 0;
  IF (period_id IS NOT NULL) THEN
    SELECT COALESCE(SUM(n.len - 1000), 0) FROM tpl_nst_km n
      WHERE n.tpl_nst_km_period_id = :period_id AND n.km < :km
        AND NOT EXISTS (SELECT 1 FROM tpl_nst_km o
                          WHERE o.tpl_nst_km_period_id = n.tpl_nst_km_period_id AND o.km = n.km AND o.id > n.id)
      INTO :extra;
  abscoord = 1000.0 * km + m + extra;
  SUSPEND;
END^

-- The same coordinate, starting from the cached start of the nearest non-standard kilometre at or
-- before km; without a cached start it is computed from the lengths.
CREATE PROCEDURE get_abscoord_fast (way_id BIGINT, km INTEGER, m DOUBLE PRECISION, on_date DATE)
RETURNS (abscoord DOUBLE PRECISION)
AS
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE nst_km INTEGER;
DECLARE VARIABLE nst_start DOUBLE PRECISION;
DECLARE VARIABLE nst_start_m DOUBLE PRECISION;
DECLARE VARIABLE nst_len DOUBLE PRECISION;
DECLARE VARIABLE extra DOUBLE PRECISION;
BEGIN
  SELECT period_id FROM get_nst_km_period(:way_id, :on_date) INTO :period_id;
  nst_km = NULL;
  IF (period_id IS NOT NULL) THEN
    SELECT FIRST 1 n.km, n.abs_start, n.start_m, COALESCE(n.len, 1000) FROM tpl_nst_km n
      WHERE n.tpl_nst_km_period_id = :period_id AND n.km <= :km AND n.abs_start IS NOT NULL
        AND n.start_m IS NOT NULL
        AND NOT EXISTS (SELECT 1 FROM tpl_nst_km o
                          WHERE o.tpl_nst_km_period_id = n.tpl_nst_km_period_id AND o.km = n.km AND o.id > n.id)
      ORDER BY n.km DESC
      INTO :nst_km, :nst_start, :nst_start_m, :nst_len;
  IF (nst_km IS NULL) THEN
  BEGIN
    SELECT abscoord FROM get_abscoord_base(:way_id, :km, :m, :on_date) INTO :abscoord;
  END
  ELSE IF (nst_km = km) THEN
    abscoord = nst_start - nst_start_m + m;
  ELSE
  BEGIN
    SELECT COALESCE(SUM(n.len - 1000), 0) FROM tpl_nst_km n
      WHERE n.tpl_nst_km_period_id = :period_id AND n.km > :nst_km AND n.km < :km
        AND NOT EXISTS (SELECT 1 FROM tpl_nst_km o
                          WHERE o.tpl_nst_km_period_id = n.tpl_nst_km_period_id AND o.km = n.km AND o.id > n.id)
      INTO :extra;
    abscoord = nst_start - nst_start_m + nst_len + 1000.0 * (km - nst_km - 1) + extra + m;
  END
  SUSPEND;
END^

-- Way coordinate of an absolute coordinate: the kilometre whose [start, start + length) holds it.
CREATE PROCEDURE get_realcoord_fast (way_id BIGINT, abscoord DOUBLE PRECISION, on_date DATE)
RETURNS (km INTEGER, m DOUBLE PRECISION)
AS
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE km_start DOUBLE PRECISION;
DECLARE VARIABLE km_len DOUBLE PRECISION;
DECLARE VARIABLE steps INTEGER;
BEGIN
  SELECT period_id FROM get_nst_km_period(:way_id, :on_date) INTO :period_id;
  km = FLOOR(abscoord / 1000.0);
  steps = 0;
  WHILE (steps < 100000) DO
  BEGIN
    steps = steps + 1;
    SELECT abscoord FROM get_abscoord_base(:way_id, :km, 0, :on_date) INTO :km_start;
    km_len = NULL;
    IF (period_id IS NOT NULL) THEN
      SELECT FIRST 1 n.len FROM tpl_nst_km n WHERE n.tpl_nst_km_period_id = :period_id AND n.km = :km
        ORDER BY n.id DESC INTO :km_len;
    km_len = COALESCE(km_len, 1000);
    IF (km_start > abscoord) THEN
      km = km - 1;
    ELSE IF (abscoord >= km_start + km_len) THEN
      km = km + 1;
    ELSE
    BEGIN
      m = abscoord - km_start;
      SUSPEND;
      EXIT;
    END
  END
END^

-- Keeps the cached starts right on every change of a kilometre row. A row that comes, goes, or changes
-- its period, kilometre, length or start metre moves every later kilometre of its period, at its old
-- place and at its new one: their cached starts are cleared, and its own start is computed as the
-- editor's recomputation (RecalcNstKmAbsStart) computes it. A write of the cache alone is checked: NULL
-- is always right, any other value is replaced by the computed one. Each change costs a pass over the
-- kilometres of its period, so the imports that write many rows switch this trigger off (by its name)
-- and recompute the cache afterwards, or, inside a transaction they may not commit, defer it for the
-- transaction (the context variable NST_KM_CACHE_DEFERRED) and recompute the ways they changed by
-- recalc_nst_km_abs_start before they end.
CREATE TRIGGER trg_afterins_non_std_km FOR tpl_nst_km ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
DECLARE VARIABLE own_start DOUBLE PRECISION;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED') IS NOT NULL) THEN
    EXIT;
  IF (UPDATING AND new.tpl_nst_km_period_id IS NOT DISTINCT FROM old.tpl_nst_km_period_id
      AND new.km IS NOT DISTINCT FROM old.km AND new.len IS NOT DISTINCT FROM old.len
      AND new.start_m IS NOT DISTINCT FROM old.start_m) THEN
  BEGIN
    IF (new.abs_start IS NULL OR new.abs_start IS NOT DISTINCT FROM old.abs_start) THEN
      EXIT;
  END
  ELSE
  BEGIN
    IF (NOT INSERTING) THEN
      UPDATE tpl_nst_km SET abs_start = NULL
        WHERE tpl_nst_km_period_id = old.tpl_nst_km_period_id AND km > old.km AND abs_start IS NOT NULL;
    IF (DELETING) THEN
      EXIT;
    UPDATE tpl_nst_km SET abs_start = NULL
      WHERE tpl_nst_km_period_id = new.tpl_nst_km_period_id AND km > new.km AND abs_start IS NOT NULL;
  END
  own_start = NULL;
  SELECT b.abscoord FROM tpl_nst_km_period p
      LEFT JOIN get_abscoord_base(p.adm_way_id, new.km, new.start_m, p.start_date) b ON 1 = 1
      WHERE p.id = new.tpl_nst_km_period_id
    INTO :own_start;
  IF (own_start IS DISTINCT FROM new.abs_start) THEN
    UPDATE tpl_nst_km SET abs_start = :own_start WHERE id = new.id;
END^

-- Sets the cached starts of the kilometres of a way (of every way when way_id is NULL) to what
-- get_abscoord_base gives, in one pass over each period's kilometres in their order, where the base form
-- sums the lengths before each kilometre anew: the recomputation after an import is linear in its rows.
-- A period whose start date falls in another period of the way takes that one's lengths, as the base form
-- does, row by row. The cache trigger is deferred while the starts are written.
CREATE PROCEDURE recalc_nst_km_abs_start (way_id BIGINT)
AS
DECLARE VARIABLE deferred VARCHAR(255);
DECLARE VARIABLE ignored INTEGER;
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE period_way BIGINT;
DECLARE VARIABLE on_date DATE;
DECLARE VARIABLE lengths_period BIGINT;
DECLARE VARIABLE id BIGINT;
DECLARE VARIABLE km INTEGER;
DECLARE VARIABLE start_m DOUBLE PRECISION;
DECLARE VARIABLE len INTEGER;
DECLARE VARIABLE own_start DOUBLE PRECISION;
DECLARE VARIABLE extra BIGINT;
DECLARE VARIABLE last_km INTEGER;
DECLARE VARIABLE last_extra BIGINT;
BEGIN
  deferred = RDB$GET_CONTEXT('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED');
  ignored = RDB$SET_CONTEXT('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED', '1');
  FOR SELECT p.id, p.adm_way_id, p.start_date FROM tpl_nst_km_period p
      WHERE p.adm_way_id = :way_id OR :way_id IS NULL
      INTO :period_id, :period_way, :on_date DO
  BEGIN
    lengths_period = NULL;
    SELECT g.period_id FROM get_nst_km_period(:period_way, :on_date) g INTO :lengths_period;
    -- extra: the lengths over 1000 m of the kilometres before the current one; last_extra: the current
    -- kilometre's own, of its row written last.
    extra = 0;
    last_km = NULL;
    last_extra = NULL;
    FOR SELECT n.id, n.km, n.start_m, n.len FROM tpl_nst_km n WHERE n.tpl_nst_km_period_id = :period_id
        ORDER BY n.km, n.id
        INTO :id, :km, :start_m, :len DO
    BEGIN
      IF (lengths_period IS DISTINCT FROM period_id) THEN
        own_start = (SELECT b.abscoord FROM get_abscoord_base(:period_way, :km, :start_m, :on_date) b);
      ELSE IF (km IS NULL) THEN
        own_start = NULL;
      ELSE
      BEGIN
        IF (km IS DISTINCT FROM last_km) THEN
        BEGIN
          extra = extra + COALESCE(last_extra, 0);
          last_km = km;
        END
        last_extra = len - 1000;
        own_start = 1000.0 * km + start_m + extra;
      END
      UPDATE tpl_nst_km SET abs_start = :own_start WHERE id = :id AND abs_start IS DISTINCT FROM :own_start;
    END
  END
  ignored = RDB$SET_CONTEXT('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED', :deferred);
  WHEN ANY DO
  BEGIN
    ignored = RDB$SET_CONTEXT('USER_TRANSACTION', 'NST_KM_CACHE_DEFERRED', :deferred);
    EXCEPTION;
  END
END^

-- The cached starts of a period are computed on its start date for its way: when either changes (or
-- its end, which decides whether the period is found on that date), they are computed again.
CREATE TRIGGER trg_nst_km_period_abs_start FOR tpl_nst_km_period ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (new.adm_way_id IS DISTINCT FROM old.adm_way_id OR new.start_date IS DISTINCT FROM old.start_date
      OR new.end_date IS DISTINCT FROM old.end_date) THEN
    UPDATE tpl_nst_km n SET n.abs_start = (
        SELECT b.abscoord FROM get_abscoord_base(new.adm_way_id, n.km, n.start_m, new.start_date) b)
      WHERE n.tpl_nst_km_period_id = new.id;
END^

-- ====================================================================================================
-- Extents of ways: the distance sections of a way's period give its kilometre range.
-- ====================================================================================================

-- Every way and every period of its distance sections, with the range the sections cover.
CREATE PROCEDURE get_way_coord_date_period
RETURNS (adm_way_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER, end_m DOUBLE PRECISION,
         start_date DATE, end_date DATE)
AS
DECLARE VARIABLE period_id BIGINT;
BEGIN
  FOR SELECT p.id, p.adm_way_id, p.start_date, p.end_date FROM tpl_dist_section_period p
      ORDER BY p.adm_way_id, p.start_date
      INTO :period_id, :adm_way_id, :start_date, :end_date DO
  BEGIN
    start_km = NULL;
    SELECT FIRST 1 s.start_km, s.start_m FROM tpl_dist_section s
      WHERE s.tpl_dist_section_period_id = :period_id ORDER BY s.start_km, s.start_m
      INTO :start_km, :start_m;
    SELECT FIRST 1 s.end_km, s.end_m FROM tpl_dist_section s
      WHERE s.tpl_dist_section_period_id = :period_id ORDER BY s.end_km DESC, s.end_m DESC
      INTO :end_km, :end_m;
    IF (start_km IS NOT NULL) THEN SUSPEND;
  END
END^

-- Every way with the range of its latest distance period.
CREATE PROCEDURE get_way_coord_dp
RETURNS (adm_way_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER, end_m DOUBLE PRECISION)
AS
DECLARE VARIABLE period_id BIGINT;
BEGIN
  FOR SELECT w.id FROM adm_way w ORDER BY w.id INTO :adm_way_id DO
  BEGIN
    period_id = NULL;
    SELECT FIRST 1 p.id FROM tpl_dist_section_period p WHERE p.adm_way_id = :adm_way_id
      ORDER BY p.end_date DESC, p.start_date DESC INTO :period_id;
    start_km = NULL;
    SELECT FIRST 1 s.start_km, s.start_m FROM tpl_dist_section s
      WHERE s.tpl_dist_section_period_id = :period_id ORDER BY s.start_km, s.start_m
      INTO :start_km, :start_m;
    SELECT FIRST 1 s.end_km, s.end_m FROM tpl_dist_section s
      WHERE s.tpl_dist_section_period_id = :period_id ORDER BY s.end_km DESC, s.end_m DESC
      INTO :end_km, :end_m;
    IF (start_km IS NOT NULL) THEN SUSPEND;
  END
END^

-- The same per road: the part of each way's latest distance period that lies in the distances of one road.
CREATE PROCEDURE get_way_road_coord_dp
RETURNS (adm_way_id BIGINT, adm_road_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER,
         end_m DOUBLE PRECISION)
AS
DECLARE VARIABLE period_id BIGINT;
BEGIN
  FOR SELECT w.id FROM adm_way w ORDER BY w.id INTO :adm_way_id DO
  BEGIN
    period_id = NULL;
    SELECT FIRST 1 p.id FROM tpl_dist_section_period p WHERE p.adm_way_id = :adm_way_id
      ORDER BY p.end_date DESC, p.start_date DESC INTO :period_id;
    FOR SELECT DISTINCT d.adm_road_id FROM tpl_dist_section s
        INNER JOIN adm_distantion d ON d.id = s.adm_distantion_id
        WHERE s.tpl_dist_section_period_id = :period_id
        INTO :adm_road_id DO
    BEGIN
      SELECT FIRST 1 s.start_km, s.start_m FROM tpl_dist_section s
        INNER JOIN adm_distantion d ON d.id = s.adm_distantion_id
        WHERE s.tpl_dist_section_period_id = :period_id AND d.adm_road_id = :adm_road_id
        ORDER BY s.start_km, s.start_m INTO :start_km, :start_m;
      SELECT FIRST 1 s.end_km, s.end_m FROM tpl_dist_section s
        INNER JOIN adm_distantion d ON d.id = s.adm_distantion_id
        WHERE s.tpl_dist_section_period_id = :period_id AND d.adm_road_id = :adm_road_id
        ORDER BY s.end_km DESC, s.end_m DESC INTO :end_km, :end_m;
      SUSPEND;
    END
  END
END^

-- The range of a way named by its direction code and way code.
CREATE PROCEDURE get_coordinates_by_way (dir_code VARCHAR(80), way_code VARCHAR(80))
RETURNS (start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER, end_m DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT g.start_km, g.start_m, g.end_km, g.end_m FROM get_way_coord_dp g
      INNER JOIN adm_way w ON w.id = g.adm_way_id
      INNER JOIN adm_direction d ON d.id = w.adm_direction_id
      WHERE d.code = :dir_code AND w.code = :way_code
      INTO :start_km, :start_m, :end_km, :end_m DO
    SUSPEND;
END^

-- Kilometres of a way on a date with their absolute ranges, over the way's latest distance range.
CREATE PROCEDURE get_km_abs (way_id BIGINT, on_date DATE)
RETURNS (km INTEGER, start_abs DOUBLE PRECISION, end_abs DOUBLE PRECISION)
AS
DECLARE VARIABLE first_km INTEGER;
DECLARE VARIABLE first_m DOUBLE PRECISION;
DECLARE VARIABLE last_km INTEGER;
DECLARE VARIABLE last_m DOUBLE PRECISION;
BEGIN
  first_km = NULL;
  SELECT g.start_km, g.start_m, g.end_km, g.end_m FROM get_way_coord_dp g WHERE g.adm_way_id = :way_id
    INTO :first_km, :first_m, :last_km, :last_m;
  IF (first_km IS NULL) THEN EXIT;
  km = first_km;
  WHILE (km <= last_km) DO
  BEGIN
    SELECT abscoord FROM get_abscoord_base(:way_id, :km, IIF(:km = :first_km, :first_m, 0), :on_date) INTO :start_abs;
    IF (km = last_km) THEN
      SELECT abscoord FROM get_abscoord_base(:way_id, :km, :last_m, :on_date) INTO :end_abs;
    ELSE
      SELECT abscoord FROM get_abscoord_base(:way_id, :km + 1, 0, :on_date) INTO :end_abs;
    IF (end_abs > start_abs) THEN SUSPEND;
    km = km + 1;
  END
END^

-- The latest time at which passport data of the way changed (one row, NULL when never).
CREATE PROCEDURE get_last_date_comp (way_id BIGINT)
RETURNS (date_comp TIMESTAMP)
AS
BEGIN
  SELECT MAX(c.date_comp) FROM srv_way_change c WHERE c.adm_way_id = :way_id INTO :date_comp;
  SUSPEND;
END^

-- Repair sections of a way, ordered along it.
CREATE PROCEDURE get_repair_sections (way_id BIGINT)
RETURNS (repair_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER, end_m DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT r.id, r.start_km, r.start_m, r.end_km, r.end_m FROM repair_project r
      WHERE r.adm_way_id = :way_id ORDER BY r.start_km, r.start_m
      INTO :repair_id, :start_km, :start_m, :end_km, :end_m DO
    SUSPEND;
END^

-- Speeds by order of a way on a date as absolute sections: speed1..speed3 are the passenger, freight
-- and empty freight speeds of apr_speed, speed4..speed13 the speeds of train categories 4..13 from
-- apr_speed_tr in force at the start of the section (NULL when none). Both instructions share the rows.
CREATE PROCEDURE get_speeds_sections (way_id BIGINT, instruction INTEGER, on_date DATE)
RETURNS (speed1 INTEGER, speed2 INTEGER, speed3 INTEGER, speed4 INTEGER, speed5 INTEGER, speed6 INTEGER,
         speed7 INTEGER, speed8 INTEGER, speed9 INTEGER, speed10 INTEGER, speed11 INTEGER, speed12 INTEGER,
         speed13 INTEGER, start_abs DOUBLE PRECISION, end_abs DOUBLE PRECISION)
AS
DECLARE VARIABLE skm INTEGER;
DECLARE VARIABLE sm DOUBLE PRECISION;
DECLARE VARIABLE ekm INTEGER;
DECLARE VARIABLE em DOUBLE PRECISION;
DECLARE VARIABLE category INTEGER;
DECLARE VARIABLE speed INTEGER;
BEGIN
  FOR SELECT s.start_km, s.start_m, s.end_km, s.end_m, s.speed1, s.speed2, s.speed3 FROM apr_speed s
      INNER JOIN apr_speed_period p ON p.id = s.apr_speed_period_id
      WHERE p.adm_way_id = :way_id AND p.start_date <= :on_date AND p.end_date >= :on_date
      ORDER BY s.start_km, s.start_m
      INTO :skm, :sm, :ekm, :em, :speed1, :speed2, :speed3 DO
  BEGIN
    SELECT abscoord FROM get_abscoord_fast(:way_id, :skm, :sm, :on_date) INTO :start_abs;
    SELECT abscoord FROM get_abscoord_fast(:way_id, :ekm, :em, :on_date) INTO :end_abs;
    speed4 = NULL; speed5 = NULL; speed6 = NULL; speed7 = NULL; speed8 = NULL;
    speed9 = NULL; speed10 = NULL; speed11 = NULL; speed12 = NULL; speed13 = NULL;
    FOR SELECT p.enu_type_train_id, t.speed FROM apr_speed_tr t
        INNER JOIN apr_speed_tr_period p ON p.id = t.apr_speed_tr_period_id
        WHERE p.adm_way_id = :way_id AND p.start_date <= :on_date AND p.end_date >= :on_date
          AND (t.start_km < :skm OR (t.start_km = :skm AND t.start_m <= :sm))
          AND (t.end_km > :skm OR (t.end_km = :skm AND t.end_m > :sm))
        INTO :category, :speed DO
    BEGIN
      IF (category = 4) THEN speed4 = speed;
      ELSE IF (category = 5) THEN speed5 = speed;
      ELSE IF (category = 6) THEN speed6 = speed;
      ELSE IF (category = 7) THEN speed7 = speed;
      ELSE IF (category = 8) THEN speed8 = speed;
      ELSE IF (category = 9) THEN speed9 = speed;
      ELSE IF (category = 10) THEN speed10 = speed;
      ELSE IF (category = 11) THEN speed11 = speed;
      ELSE IF (category = 12) THEN speed12 = speed;
      ELSE IF (category = 13) THEN speed13 = speed;
    END
    SUSPEND;
  END
END^

-- ====================================================================================================
-- Maintenance of passport curves and station heights
-- ====================================================================================================

-- Forgets the heights that station rides gave to the objects of a park; the passport heights stay.
-- Returns the number of points changed.
CREATE PROCEDURE set_null_height (park_id BIGINT)
RETURNS (cleared INTEGER)
AS
BEGIN
  UPDATE stw_point_to_object o SET o.height = NULL
    WHERE o.stw_way_id IN (SELECT w.id FROM stw_way w WHERE w.stw_park_id = :park_id) AND o.height IS NOT NULL;
  cleared = ROW_COUNT;
  SUSPEND;
END^

-- Passport curves of a curve period from the measured curves of rides. ride_list holds the msr_trail
-- ids separated by commas (",7,9"). With delete_old 1 the period's curves go first. Each measured curve
-- gives one passport curve from its first to its last mark, on the side of its bend, and one circular
-- part between its second and its next-to-last mark with the radius of the mean curvature there, the
-- measured mean level and wear; with set_width 1 the part also gets the measured mean gauge as its norm.
CREATE PROCEDURE set_apr_crv (period_id BIGINT, delete_old INTEGER, ride_list VARCHAR(8000), set_width INTEGER)
AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE on_date DATE;
DECLARE VARIABLE curve_id BIGINT;
DECLARE VARIABLE new_id BIGINT;
DECLARE VARIABLE crv_from DOUBLE PRECISION;
DECLARE VARIABLE crv_to DOUBLE PRECISION;
DECLARE VARIABLE lvl_from DOUBLE PRECISION;
DECLARE VARIABLE lvl_to DOUBLE PRECISION;
DECLARE VARIABLE bend DOUBLE PRECISION;
DECLARE VARIABLE lvl DOUBLE PRECISION;
DECLARE VARIABLE width DOUBLE PRECISION;
DECLARE VARIABLE wear DOUBLE PRECISION;
DECLARE VARIABLE circ_from DOUBLE PRECISION;
DECLARE VARIABLE circ_to DOUBLE PRECISION;
DECLARE VARIABLE side_id INTEGER;
DECLARE VARIABLE k1 INTEGER;
DECLARE VARIABLE m1 DOUBLE PRECISION;
DECLARE VARIABLE k2 INTEGER;
DECLARE VARIABLE m2 DOUBLE PRECISION;
DECLARE VARIABLE k3 INTEGER;
DECLARE VARIABLE m3 DOUBLE PRECISION;
DECLARE VARIABLE k4 INTEGER;
DECLARE VARIABLE m4 DOUBLE PRECISION;
BEGIN
  SELECT p.adm_way_id, p.start_date FROM apr_curve_period p WHERE p.id = :period_id INTO :way_id, :on_date;
  IF (way_id IS NULL) THEN EXIT;
  IF (delete_old = 1) THEN DELETE FROM apr_curve WHERE apr_curve_period_id = :period_id;
  FOR SELECT c.id, c.lvl_avg_circ, c.width_avg_circ, c.wear_avg FROM msr_curve c
      INNER JOIN msr_plan_elem e ON e.id = c.msr_plan_elem_id
      WHERE POSITION(',' || e.msr_trail_id || ',' IN ',' || :ride_list || ',') > 0
      INTO :curve_id, :lvl, :width, :wear DO
  BEGIN
    SELECT MIN(k.crv_abs), MAX(k.crv_abs), MIN(k.lvl_abs), MAX(k.lvl_abs), SUM(k.crv_value) FROM msr_curve_mark k
      WHERE k.msr_curve_id = :curve_id INTO :crv_from, :crv_to, :lvl_from, :lvl_to, :bend;
    IF (crv_from IS NOT NULL AND crv_to > crv_from) THEN
    BEGIN
      side_id = NULL;
      SELECT FIRST 1 s.id FROM enu_side s WHERE s.s_name = IIF(:bend < 0, 'Л', 'П') INTO :side_id;
      SELECT km, m FROM get_realcoord_fast(:way_id, :crv_from, :on_date) INTO :k1, :m1;
      SELECT km, m FROM get_realcoord_fast(:way_id, :crv_to, :on_date) INTO :k2, :m2;
      SELECT km, m FROM get_realcoord_fast(:way_id, COALESCE(:lvl_from, :crv_from), :on_date) INTO :k3, :m3;
      SELECT km, m FROM get_realcoord_fast(:way_id, COALESCE(:lvl_to, :crv_to), :on_date) INTO :k4, :m4;
      INSERT INTO apr_curve (apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, crv_end_m,
                             lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m)
        VALUES (:period_id, :side_id, 0, :k1, :m1, :k2, :m2, :k3, :m3, :k4, :m4)
        RETURNING id INTO :new_id;
      SELECT FIRST 1 SKIP 1 k.crv_abs FROM msr_curve_mark k WHERE k.msr_curve_id = :curve_id ORDER BY k.crv_abs
        INTO :circ_from;
      SELECT FIRST 1 SKIP 1 k.crv_abs FROM msr_curve_mark k WHERE k.msr_curve_id = :curve_id ORDER BY k.crv_abs DESC
        INTO :circ_to;
      -- Curvature in the unit 50000 / R of the marks inside the curve gives the radius of the circular part.
      SELECT AVG(k.crv_value) FROM msr_curve_mark k
        WHERE k.msr_curve_id = :curve_id AND k.crv_abs > :crv_from AND k.crv_abs < :crv_to INTO :bend;
      IF (circ_from IS NOT NULL AND circ_to > circ_from AND ABS(bend) > 0) THEN
      BEGIN
        SELECT km, m FROM get_realcoord_fast(:way_id, :circ_from, :on_date) INTO :k1, :m1;
        INSERT INTO apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, crv_len,
                                 lvl_start_km, lvl_start_m, lvl_len)
          VALUES (:new_id, 50000.0 / ABS(:bend),
                  MINVALUE(ABS(COALESCE(:lvl, 0)), 150), IIF(:set_width = 1, :width, NULL), COALESCE(:wear, 0),
                  :k1, :m1, :circ_to - :circ_from, :k1, :m1, :circ_to - :circ_from);
      END
    END
  END
END^

-- Gives the circular parts of a curve period a wear norm where they have none.
CREATE PROCEDURE set_apr_iznos (period_id BIGINT, wear DOUBLE PRECISION)
AS
BEGIN
  UPDATE apr_elcurve e SET e.wear = :wear
    WHERE e.apr_curve_id IN (SELECT c.id FROM apr_curve c WHERE c.apr_curve_period_id = :period_id)
      AND (e.wear IS NULL OR e.wear = 0);
END^

-- Replaces the curve break points of a way by those of its passport curves of the latest curve period:
-- plan points (ptype 0) at each circular part's start with its radius, gauge and wear norms and at its
-- end with radius 0; level points (ptype 1) at the start of the level part with its elevation and at
-- its end with 0.
CREATE PROCEDURE convert_from_apr_crv_to_points (way_id BIGINT)
AS
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE on_date DATE;
DECLARE VARIABLE ckm INTEGER;
DECLARE VARIABLE cm DOUBLE PRECISION;
DECLARE VARIABLE clen DOUBLE PRECISION;
DECLARE VARIABLE lkm INTEGER;
DECLARE VARIABLE lm DOUBLE PRECISION;
DECLARE VARIABLE llen DOUBLE PRECISION;
DECLARE VARIABLE radius DOUBLE PRECISION;
DECLARE VARIABLE width DOUBLE PRECISION;
DECLARE VARIABLE wear DOUBLE PRECISION;
DECLARE VARIABLE lvl DOUBLE PRECISION;
DECLARE VARIABLE a DOUBLE PRECISION;
DECLARE VARIABLE ekm INTEGER;
DECLARE VARIABLE em DOUBLE PRECISION;
BEGIN
  SELECT FIRST 1 p.id, p.start_date FROM apr_curve_period p WHERE p.adm_way_id = :way_id
    ORDER BY p.start_date DESC INTO :period_id, :on_date;
  DELETE FROM apr_crv_points WHERE adm_way_id = :way_id;
  IF (period_id IS NULL) THEN EXIT;
  FOR SELECT e.crv_start_km, e.crv_start_m, e.crv_len, e.lvl_start_km, e.lvl_start_m, e.lvl_len, e.radius, e.width,
             e.wear, e.lvl
      FROM apr_elcurve e INNER JOIN apr_curve c ON c.id = e.apr_curve_id
      WHERE c.apr_curve_period_id = :period_id ORDER BY e.crv_start_km, e.crv_start_m
      INTO :ckm, :cm, :clen, :lkm, :lm, :llen, :radius, :width, :wear, :lvl DO
  BEGIN
    INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (:way_id, 0, :ckm, :cm, :radius, :width, :wear);
    SELECT abscoord FROM get_abscoord_fast(:way_id, :ckm, :cm, :on_date) INTO :a;
    SELECT km, m FROM get_realcoord_fast(:way_id, :a + COALESCE(:clen, 0), :on_date) INTO :ekm, :em;
    INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (:way_id, 0, :ekm, :em, 0, NULL, NULL);
    IF (lkm IS NOT NULL) THEN
    BEGIN
      INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (:way_id, 1, :lkm, :lm, :lvl);
      SELECT abscoord FROM get_abscoord_fast(:way_id, :lkm, :lm, :on_date) INTO :a;
      SELECT km, m FROM get_realcoord_fast(:way_id, :a + COALESCE(:llen, 0), :on_date) INTO :ekm, :em;
      INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (:way_id, 1, :ekm, :em, 0);
    END
  END
END^

SET TERM ; ^

-- ====================================================================================================
-- Further coordinate and section queries of the graphs and lists
-- ====================================================================================================

SET TERM ^ ;

-- Every way with the range of its latest distance period (the form the passport diagrams join).
CREATE PROCEDURE get_way_coord_new
RETURNS (adm_way_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER, end_m DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT g.adm_way_id, g.start_km, g.start_m, g.end_km, g.end_m FROM get_way_coord_dp g
      INTO :adm_way_id, :start_km, :start_m, :end_km, :end_m DO
    SUSPEND;
END^

-- The distance periods of a way that overlap [date_from, date_to], with the range of each.
CREATE PROCEDURE get_way_coord_dates (way_id BIGINT, date_from DATE, date_to DATE)
RETURNS (adm_way_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER, end_m DOUBLE PRECISION,
         start_date DATE, end_date DATE)
AS
BEGIN
  FOR SELECT g.adm_way_id, g.start_km, g.start_m, g.end_km, g.end_m, g.start_date, g.end_date
      FROM get_way_coord_date_period g
      WHERE g.adm_way_id = :way_id AND g.start_date <= :date_to AND g.end_date >= :date_from
      INTO :adm_way_id, :start_km, :start_m, :end_km, :end_m, :start_date, :end_date DO
    SUSPEND;
END^

-- Every way, road and distance period with the range of the way in the distances of that road.
CREATE PROCEDURE get_way_road_coord_date_period
RETURNS (adm_way_id BIGINT, adm_road_id BIGINT, start_km INTEGER, start_m DOUBLE PRECISION, end_km INTEGER,
         end_m DOUBLE PRECISION, start_date DATE, end_date DATE)
AS
DECLARE VARIABLE period_id BIGINT;
BEGIN
  FOR SELECT p.id, p.adm_way_id, p.start_date, p.end_date FROM tpl_dist_section_period p
      ORDER BY p.adm_way_id, p.start_date
      INTO :period_id, :adm_way_id, :start_date, :end_date DO
  BEGIN
    FOR SELECT DISTINCT d.adm_road_id FROM tpl_dist_section s
        INNER JOIN adm_distantion d ON d.id = s.adm_distantion_id
        WHERE s.tpl_dist_section_period_id = :period_id
        INTO :adm_road_id DO
    BEGIN
      SELECT FIRST 1 s.start_km, s.start_m FROM tpl_dist_section s
        INNER JOIN adm_distantion d ON d.id = s.adm_distantion_id
        WHERE s.tpl_dist_section_period_id = :period_id AND d.adm_road_id = :adm_road_id
        ORDER BY s.start_km, s.start_m INTO :start_km, :start_m;
      SELECT FIRST 1 s.end_km, s.end_m FROM tpl_dist_section s
        INNER JOIN adm_distantion d ON d.id = s.adm_distantion_id
        WHERE s.tpl_dist_section_period_id = :period_id AND d.adm_road_id = :adm_road_id
        ORDER BY s.end_km DESC, s.end_m DESC INTO :end_km, :end_m;
      SUSPEND;
    END
  END
END^

-- Kilometres of a way on a date with the metres they span: the first from the way's start metre,
-- the last up to its end metre, the others over their whole length.
CREATE PROCEDURE get_km (way_id BIGINT, on_date DATE)
RETURNS (km INTEGER, start_m DOUBLE PRECISION, end_m DOUBLE PRECISION)
AS
DECLARE VARIABLE first_km INTEGER;
DECLARE VARIABLE first_m DOUBLE PRECISION;
DECLARE VARIABLE last_km INTEGER;
DECLARE VARIABLE last_m DOUBLE PRECISION;
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE len DOUBLE PRECISION;
BEGIN
  first_km = NULL;
  SELECT g.start_km, g.start_m, g.end_km, g.end_m FROM get_way_coord_dp g WHERE g.adm_way_id = :way_id
    INTO :first_km, :first_m, :last_km, :last_m;
  IF (first_km IS NULL) THEN EXIT;
  SELECT period_id FROM get_nst_km_period(:way_id, :on_date) INTO :period_id;
  km = first_km;
  WHILE (km <= last_km) DO
  BEGIN
    len = NULL;
    SELECT FIRST 1 n.len FROM tpl_nst_km n WHERE n.tpl_nst_km_period_id = :period_id AND n.km = :km
      ORDER BY n.id DESC INTO :len;
    start_m = IIF(km = first_km, first_m, 0);
    end_m = IIF(km = last_km, last_m, COALESCE(len, 1000));
    IF (end_m > start_m) THEN SUSPEND;
    km = km + 1;
  END
END^

-- The way coordinate of an absolute coordinate (the same as get_realcoord_fast).
CREATE PROCEDURE get_realcoord (way_id BIGINT, abscoord DOUBLE PRECISION, on_date DATE)
RETURNS (km INTEGER, m DOUBLE PRECISION)
AS
BEGIN
  FOR SELECT r.km, r.m FROM get_realcoord_fast(:way_id, :abscoord, :on_date) r INTO :km, :m DO
    SUSPEND;
END^

-- The pickets of a kilometre that spans the metres [first_m, last_m), divided as the a-priori kilometre
-- records divide a kilometre: pickets of 100 m from the kilometre's start, numbered from 1, picket c over
-- the metres (c - 1) * 100 up to c * 100; a piece of 50 m or less at either end of the span joins its
-- neighbour, which keeps its number. A kilometre of 1050 m thus has ten pickets, the last of 150 m, and
-- one of 1070 m eleven. Metres are counted from the kilometre's metre 0, where the coordinates put its
-- start.
CREATE PROCEDURE get_km_pikets (first_m DOUBLE PRECISION, last_m DOUBLE PRECISION)
RETURNS (piket INTEGER, start_m DOUBLE PRECISION, end_m DOUBLE PRECISION)
AS
DECLARE VARIABLE first_pk INTEGER;
DECLARE VARIABLE last_pk INTEGER;
BEGIN
  IF (first_m IS NULL OR last_m IS NULL OR last_m <= first_m) THEN EXIT;
  first_pk = FLOOR(first_m / 100) + 1;
  last_pk = CEILING(last_m / 100);
  IF (last_pk > first_pk AND first_pk * 100 - first_m <= 50) THEN
    first_pk = first_pk + 1;
  IF (last_pk > first_pk AND last_m - (last_pk - 1) * 100 <= 50) THEN
    last_pk = last_pk - 1;
  piket = first_pk;
  WHILE (piket <= last_pk) DO
  BEGIN
    start_m = IIF(piket = first_pk, first_m, (piket - 1) * 100);
    end_m = IIF(piket = last_pk, last_m, piket * 100);
    SUSPEND;
    piket = piket + 1;
  END
END^

-- The pickets of every kilometre of get_km with their absolute ranges.
CREATE PROCEDURE get_piket_abs (way_id BIGINT, on_date DATE)
RETURNS (km INTEGER, piket INTEGER, start_abs DOUBLE PRECISION, end_abs DOUBLE PRECISION)
AS
DECLARE VARIABLE first_m DOUBLE PRECISION;
DECLARE VARIABLE last_m DOUBLE PRECISION;
DECLARE VARIABLE km_base DOUBLE PRECISION;
DECLARE VARIABLE pk_start DOUBLE PRECISION;
DECLARE VARIABLE pk_end DOUBLE PRECISION;
BEGIN
  FOR SELECT k.km, k.start_m, k.end_m FROM get_km(:way_id, :on_date) k INTO :km, :first_m, :last_m DO
  BEGIN
    SELECT abscoord FROM get_abscoord_base(:way_id, :km, 0, :on_date) INTO :km_base;
    FOR SELECT p.piket, p.start_m, p.end_m FROM get_km_pikets(:first_m, :last_m) p
        INTO :piket, :pk_start, :pk_end DO
    BEGIN
      start_abs = km_base + pk_start;
      end_abs = km_base + pk_end;
      SUSPEND;
    END
  END
END^

-- Kilometre, picket and metre within the picket of an absolute coordinate: the picket of get_piket_abs
-- that holds it. Outside the way's extent the kilometre is taken whole.
CREATE PROCEDURE get_piket (way_id BIGINT, abscoord DOUBLE PRECISION, on_date DATE)
RETURNS (km INTEGER, piket INTEGER, m DOUBLE PRECISION)
AS
DECLARE VARIABLE km_m DOUBLE PRECISION;
DECLARE VARIABLE period_id BIGINT;
DECLARE VARIABLE len DOUBLE PRECISION;
DECLARE VARIABLE first_m DOUBLE PRECISION;
DECLARE VARIABLE last_m DOUBLE PRECISION;
DECLARE VARIABLE way_first_km INTEGER;
DECLARE VARIABLE way_first_m DOUBLE PRECISION;
DECLARE VARIABLE way_last_km INTEGER;
DECLARE VARIABLE way_last_m DOUBLE PRECISION;
DECLARE VARIABLE pk_start DOUBLE PRECISION;
BEGIN
  SELECT r.km, r.m FROM get_realcoord_fast(:way_id, :abscoord, :on_date) r INTO :km, :km_m;
  SELECT period_id FROM get_nst_km_period(:way_id, :on_date) INTO :period_id;
  len = NULL;
  SELECT FIRST 1 n.len FROM tpl_nst_km n WHERE n.tpl_nst_km_period_id = :period_id AND n.km = :km
    ORDER BY n.id DESC INTO :len;
  first_m = 0;
  last_m = COALESCE(len, 1000);
  -- The kilometre as get_km cuts it at the ends of the way.
  SELECT g.start_km, g.start_m, g.end_km, g.end_m FROM get_way_coord_dp g WHERE g.adm_way_id = :way_id
    INTO :way_first_km, :way_first_m, :way_last_km, :way_last_m;
  IF (km = way_first_km AND km_m >= way_first_m) THEN first_m = way_first_m;
  IF (km = way_last_km AND km_m < way_last_m) THEN last_m = way_last_m;
  piket = NULL;
  pk_start = NULL;
  SELECT FIRST 1 p.piket, p.start_m FROM get_km_pikets(:first_m, :last_m) p WHERE p.end_m > :km_m
    ORDER BY p.piket INTO :piket, :pk_start;
  m = km_m - pk_start;
  SUSPEND;
END^

-- Picket and metre of a point of a station ride, counted from the start of its station way.
CREATE PROCEDURE get_realpiket_piketazh (trail_id BIGINT, abscoord DOUBLE PRECISION)
RETURNS (pk INTEGER, m DOUBLE PRECISION)
AS
DECLARE VARIABLE first_pk INTEGER;
BEGIN
  first_pk = NULL;
  SELECT COALESCE(w.piket, 0) FROM stw_trail t LEFT JOIN stw_way w ON w.id = t.stw_way_id WHERE t.id = :trail_id
    INTO :first_pk;
  pk = COALESCE(first_pk, 0) + FLOOR(abscoord / 100);
  m = abscoord - FLOOR(abscoord / 100) * 100;
  SUSPEND;
END^

-- The transitions of a circular part of a passport curve: from the curve's start (or the previous part's
-- end) to the part's start, and from its end to the next part's start (or the curve's end), in metres.
CREATE PROCEDURE get_apr_perehod_elcurve (elcurve_id BIGINT)
RETURNS (per_crv_1 DOUBLE PRECISION, per_crv_2 DOUBLE PRECISION, per_lvl_1 DOUBLE PRECISION,
         per_lvl_2 DOUBLE PRECISION)
AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE on_date DATE;
DECLARE VARIABLE curve_id BIGINT;
DECLARE VARIABLE part_start DOUBLE PRECISION;
DECLARE VARIABLE part_end DOUBLE PRECISION;
DECLARE VARIABLE before_end DOUBLE PRECISION;
DECLARE VARIABLE after_start DOUBLE PRECISION;
DECLARE VARIABLE ckm INTEGER;
DECLARE VARIABLE cm DOUBLE PRECISION;
DECLARE VARIABLE clen DOUBLE PRECISION;
DECLARE VARIABLE lkm INTEGER;
DECLARE VARIABLE lm DOUBLE PRECISION;
DECLARE VARIABLE llen DOUBLE PRECISION;
BEGIN
  SELECT p.adm_way_id, p.start_date, c.id, e.crv_start_km, e.crv_start_m, e.crv_len, e.lvl_start_km, e.lvl_start_m,
         e.lvl_len
    FROM apr_elcurve e INNER JOIN apr_curve c ON c.id = e.apr_curve_id
    INNER JOIN apr_curve_period p ON p.id = c.apr_curve_period_id
    WHERE e.id = :elcurve_id
    INTO :way_id, :on_date, :curve_id, :ckm, :cm, :clen, :lkm, :lm, :llen;
  IF (curve_id IS NULL) THEN EXIT;
  -- Plan.
  SELECT abscoord FROM get_abscoord_fast(:way_id, :ckm, :cm, :on_date) INTO :part_start;
  part_end = part_start + COALESCE(clen, 0);
  SELECT a.abscoord FROM apr_curve c, get_abscoord_fast(:way_id, c.crv_start_km, c.crv_start_m, :on_date) a
    WHERE c.id = :curve_id INTO :before_end;
  SELECT a.abscoord FROM apr_curve c, get_abscoord_fast(:way_id, c.crv_end_km, c.crv_end_m, :on_date) a
    WHERE c.id = :curve_id INTO :after_start;
  SELECT MAX(a.abscoord + COALESCE(e.crv_len, 0)) FROM apr_elcurve e,
         get_abscoord_fast(:way_id, e.crv_start_km, e.crv_start_m, :on_date) a
    WHERE e.apr_curve_id = :curve_id AND e.id <> :elcurve_id AND a.abscoord < :part_start
    INTO :per_crv_1;
  per_crv_1 = part_start - MAXVALUE(before_end, COALESCE(per_crv_1, before_end));
  SELECT MIN(a.abscoord) FROM apr_elcurve e, get_abscoord_fast(:way_id, e.crv_start_km, e.crv_start_m, :on_date) a
    WHERE e.apr_curve_id = :curve_id AND e.id <> :elcurve_id AND a.abscoord > :part_start
    INTO :per_crv_2;
  per_crv_2 = MINVALUE(after_start, COALESCE(per_crv_2, after_start)) - part_end;
  -- Level.
  per_lvl_1 = NULL;
  per_lvl_2 = NULL;
  IF (lkm IS NOT NULL) THEN
  BEGIN
    SELECT abscoord FROM get_abscoord_fast(:way_id, :lkm, :lm, :on_date) INTO :part_start;
    part_end = part_start + COALESCE(llen, 0);
    SELECT a.abscoord FROM apr_curve c, get_abscoord_fast(:way_id, c.lvl_start_km, c.lvl_start_m, :on_date) a
      WHERE c.id = :curve_id INTO :before_end;
    SELECT a.abscoord FROM apr_curve c, get_abscoord_fast(:way_id, c.lvl_end_km, c.lvl_end_m, :on_date) a
      WHERE c.id = :curve_id INTO :after_start;
    per_lvl_1 = part_start - before_end;
    per_lvl_2 = after_start - part_end;
  END
  SUSPEND;
END^

-- Sections between consecutive plan break points of a way (ptype 0), with the values in force from
-- the first point of each, as absolute coordinates of today.
CREATE PROCEDURE get_crv_point_coord (way_id BIGINT)
RETURNS (start_abs DOUBLE PRECISION, end_abs DOUBLE PRECISION, riht DOUBLE PRECISION, shab DOUBLE PRECISION,
         izn DOUBLE PRECISION)
AS
DECLARE VARIABLE x DOUBLE PRECISION;
DECLARE VARIABLE next_riht DOUBLE PRECISION;
DECLARE VARIABLE next_shab DOUBLE PRECISION;
DECLARE VARIABLE next_izn DOUBLE PRECISION;
BEGIN
  start_abs = NULL;
  FOR SELECT a.abscoord, p.riht, p.shab, p.izn FROM apr_crv_points p
      LEFT JOIN get_abscoord_fast(p.adm_way_id, p.km, p.m, CURRENT_DATE) a ON 1 = 1
      WHERE p.adm_way_id = :way_id AND p.ptype = 0 ORDER BY p.km, p.m
      INTO :x, :next_riht, :next_shab, :next_izn DO
  BEGIN
    IF (start_abs IS NOT NULL AND x > start_abs) THEN
    BEGIN
      end_abs = x;
      SUSPEND;
    END
    start_abs = x;
    riht = next_riht;
    shab = next_shab;
    izn = next_izn;
  END
END^

-- Project speeds of a repair as absolute sections on the project's end date: speed1..speed3 from
-- repair_speeds, speed4..speed9 the speeds of train categories 4..9 from repair_speed_tr.
CREATE PROCEDURE get_repair_speeds_sections (repair_id BIGINT)
RETURNS (speed1 INTEGER, speed2 INTEGER, speed3 INTEGER, speed4 INTEGER, speed5 INTEGER, speed6 INTEGER,
         speed7 INTEGER, speed8 INTEGER, speed9 INTEGER, start_abs DOUBLE PRECISION, end_abs DOUBLE PRECISION)
AS
DECLARE VARIABLE way_id BIGINT;
DECLARE VARIABLE on_date DATE;
DECLARE VARIABLE skm INTEGER;
DECLARE VARIABLE sm DOUBLE PRECISION;
DECLARE VARIABLE ekm INTEGER;
DECLARE VARIABLE em DOUBLE PRECISION;
DECLARE VARIABLE category INTEGER;
DECLARE VARIABLE speed INTEGER;
BEGIN
  SELECT r.adm_way_id, COALESCE(r.end_date, CURRENT_DATE) FROM repair_project r WHERE r.id = :repair_id
    INTO :way_id, :on_date;
  FOR SELECT s.start_km, s.start_m, s.end_km, s.end_m, s.speed1, s.speed2, s.speed3 FROM repair_speeds s
      WHERE s.repair_project_id = :repair_id ORDER BY s.start_km, s.start_m
      INTO :skm, :sm, :ekm, :em, :speed1, :speed2, :speed3 DO
  BEGIN
    SELECT abscoord FROM get_abscoord_fast(:way_id, :skm, :sm, :on_date) INTO :start_abs;
    SELECT abscoord FROM get_abscoord_fast(:way_id, :ekm, :em, :on_date) INTO :end_abs;
    speed4 = NULL; speed5 = NULL; speed6 = NULL; speed7 = NULL; speed8 = NULL; speed9 = NULL;
    FOR SELECT t.enu_type_train_id, s.speed FROM repair_speed_tr s
        INNER JOIN repair_train t ON t.id = s.repair_train_id
        WHERE t.repair_project_id = :repair_id
          AND (s.start_km < :skm OR (s.start_km = :skm AND s.start_m <= :sm))
          AND (s.end_km > :skm OR (s.end_km = :skm AND s.end_m > :sm))
        INTO :category, :speed DO
    BEGIN
      IF (category = 4) THEN speed4 = speed;
      ELSE IF (category = 5) THEN speed5 = speed;
      ELSE IF (category = 6) THEN speed6 = speed;
      ELSE IF (category = 7) THEN speed7 = speed;
      ELSE IF (category = 8) THEN speed8 = speed;
      ELSE IF (category = 9) THEN speed9 = speed;
    END
    SUSPEND;
  END
END^

SET TERM ; ^
