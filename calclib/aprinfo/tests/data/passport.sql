-- A small passport for the a-priori loader tests: direction 12345 "Москва - Петушки", main way 1 from
-- km 1 to km 12 m 500, valid from 2020-01-01, with every kind of passport object once or twice.
-- Kilometre 5 is 1099 m long, so absolute coordinates are 1000 * km + m up to km 5 and 1000 * km + m + 99
-- after it.

INSERT INTO adm_road (id, code, name) VALUES (1, '17', 'Московская');
INSERT INTO adm_nod (id, adm_road_id, code, name) VALUES (1, 1, '3', 'Московский узел');
UPDATE OR INSERT INTO enu_dist_name (id, name, s_name) VALUES (1, 'ПЧ', 'ПЧ') MATCHING (id);
INSERT INTO adm_distantion (id, adm_road_id, adm_nod_id, code, name, enu_dist_name_id, fio)
  VALUES (1, 1, 1, '21', 'Орехово-Зуевская', 1, 'Иванов И.И.');
INSERT INTO adm_pchu (id, adm_distantion_id, code, fio) VALUES (1, 1, '2', 'Петров П.П.');
INSERT INTO adm_pd (id, adm_pchu_id, code, fio) VALUES (1, 1, '5', 'Сидоров С.С.');
INSERT INTO adm_pdb (id, adm_pd_id, code, fio) VALUES (1, 1, '7', 'Кузнецов К.К.');
INSERT INTO srv_ekasui (adm_road_id, ekasui_ver) VALUES (1, '10');
INSERT INTO srv_ekasui (adm_road_id, ekasui_ver) VALUES (1, '9');

INSERT INTO adm_direction (id, code, name, enu_dir_type_id) VALUES (1, '12345', 'Москва - Петушки', 0);
INSERT INTO adm_way (id, adm_direction_id, code) VALUES (1, 1, '1');
INSERT INTO adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) VALUES (1, 1, '900001');
INSERT INTO adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) VALUES (1, 1, '900002');
INSERT INTO srv_way_change (adm_way_id, date_comp) VALUES (1, '2023-05-06 07:08:09');

-- The way's extent comes from its distance sections.
INSERT INTO tpl_dist_section_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, enu_dist_name_id, start_km, start_m, end_km, end_m)
  VALUES (1, 1, 1, 1, 1, 12, 500);
INSERT INTO tpl_pdb_section_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO tpl_pdb_section (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, end_km, end_m)
  VALUES (1, 1, 1, 1, 12, 500);

INSERT INTO tpl_nst_km_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) VALUES (1, 5, 1, 1100, 1099);



INSERT INTO apr_norma_width_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_norma_width (apr_norma_width_period_id, start_km, start_m, end_km, end_m, enu_norma_width_id)
  VALUES (1, 3, 0, 3, 500, 3);
INSERT INTO apr_norma_width (apr_norma_width_period_id, start_km, start_m, end_km, end_m, enu_norma_width_id)
  VALUES (1, 3, 500, 4, 0, 3);

INSERT INTO apr_check_sections_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_check_sections (apr_check_sections_period_id, start_km, start_m, end_km, end_m, avg_width, sko_width, avg_level)
  VALUES (1, 2, 100, 2, 300, 1521.5, 1.5, 2);

-- One station between two stages.
INSERT INTO adm_station (id, code, name) VALUES (1, '230000', 'Купавна');
INSERT INTO tpl_station_section_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, end_m, axis_km, axis_m)
  VALUES (1, 1, 7, 0, 8, 0, 7, 500);

-- Speeds by order: 120 / 60 / 120, and a temporary restriction of 25 on km 10.
INSERT INTO apr_speed_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3)
  VALUES (1, 1, 0, 4, 0, 120, 80, 80);
INSERT INTO apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3)
  VALUES (1, 4, 0, 6, 0, 60, 60, 60);
INSERT INTO apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3)
  VALUES (1, 6, 0, 12, 500, 120, 80, 80);
UPDATE OR INSERT INTO enu_tempspeed_reason (id, name, s_name) VALUES (3, 'Ремонт пути', 'РП') MATCHING (id);
INSERT INTO apr_tempspeed_period (id, adm_way_id, start_date, end_date) VALUES (1, 1, '2024-02-01', '2024-04-01');
INSERT INTO apr_tempspeed (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3, enu_tempspeed_reason_id)
  VALUES (1, 10, 0, 10, 600, 25, 0, -1, 3);

-- A bridge of 150 m with approaches of 500 m, and one that begins before the way's range.
INSERT INTO bld_bridge_section_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, name)
  VALUES (1, 3, 0, 3, 150, 'мост <Клязьма> & "Ко"');
INSERT INTO bld_bridge_section (bld_bridge_section_period_id, start_km, start_m, end_km, end_m, name)
  VALUES (1, 0, 990, 1, 200, 'мост у начала');

UPDATE OR INSERT INTO enu_cross_mark (id, name, s_name, mark, itype, len) VALUES (1, '1/11', '1/11', '1/11', 1, 30) MATCHING (id);
INSERT INTO tpl_switch_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO tpl_switch (id, tpl_switch_period_id, km, m, num, enu_cross_mark_id, enu_side_id, enu_switch_dir_id)
  VALUES (7, 1, 7, 100, '3', 1, 1, 1);

INSERT INTO apr_long_rails_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_long_rails (apr_long_rails_period_id, start_km, start_m, end_km, end_m, num, enu_side_id)
  VALUES (1, 2, 0, 3, 0, 'П1', 1);
INSERT INTO apr_long_rails (apr_long_rails_period_id, start_km, start_m, end_km, end_m, num, enu_side_id)
  VALUES (1, 2, 10, 3, 0, 'Л1', -1);
INSERT INTO apr_long_rails (apr_long_rails_period_id, start_km, start_m, end_km, end_m, num, enu_side_id)
  VALUES (1, 4, 0, 5, 0, 'О1', 0);

INSERT INTO apr_crosstie_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_crosstie (apr_crosstie_period_id, start_km, start_m, end_km, end_m, enu_crosstie_type_id)
  VALUES (1, 1, 0, 6, 0, 3);

INSERT INTO apr_crossings_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_crossings (apr_crossings_period_id, start_km, start_m, end_km, end_m, name, enu_side_id)
  VALUES (1, 9, 100, 9, 120, 'переезд', -1);

-- A passport curve with one elementary curve on km 10 and a zero line and ЕКАСУИ points for the same curve.
INSERT INTO apr_curve_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_curve (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, crv_end_m,
  lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m)
  VALUES (1, 1, 1, 0, 10, 100, 10, 600, 10, 100, 10, 600);
INSERT INTO apr_elcurve (apr_curve_id, radius, lvl, width, wear, crv_start_km, crv_start_m, crv_len, lvl_start_km, lvl_start_m, lvl_len)
  VALUES (1, 500, 100, 1530, 6, 10, 200, 300, 10, 200, 300);
INSERT INTO apr_zline_period (id, adm_way_id, start_date) VALUES (1, 1, '2020-01-01');
INSERT INTO apr_zline_plan (apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, crv_len_1, crv_len_2, radius, width, wear, enu_side_id)
  VALUES (1, 10, 100, 10, 600, 100, 100, 500, 0, 6, 1);
INSERT INTO apr_zline_level (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl_len_1, lvl_len_2, lvl)
  VALUES (1, 10, 100, 10, 600, 100, 100, 100);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, '0', 10, 100, 0, 1520, 0);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, '0', 10, 200, 500, 1530, 6);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, '0', 10, 500, 500, 1530, 6);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, riht, shab, izn) VALUES (1, '0', 10, 600, 0, 1520, 0);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, '1', 10, 100, 0);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, '1', 10, 200, 100);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, '1', 10, 500, 100);
INSERT INTO apr_crv_points (adm_way_id, ptype, km, m, urov) VALUES (1, '1', 10, 600, 0);

-- A finished repair of km 8 to 9.
UPDATE OR INSERT INTO enu_waycat (id, name, s_name) VALUES (1, '1 категория', '1') MATCHING (id);
UPDATE OR INSERT INTO enu_waycat (id, name, s_name) VALUES (2, '2 категория', '2') MATCHING (id);
UPDATE OR INSERT INTO enu_norma_level (id, name, s_name, norma) VALUES (1, '0', '0', 0) MATCHING (id);
UPDATE OR INSERT INTO enu_norma_level (id, name, s_name, norma) VALUES (2, '10', '10', 10) MATCHING (id);
INSERT INTO repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, enu_repair_type_id,
  category_br, category_ar, name)
  VALUES (1, 1, 8, 1, 9, 1, '2022-06-01', '2022-07-01', 1, 1, 2, 'капитальный ремонт км 8');
-- Its project data: 120/80 over the section with 100 for category 4 on its middle, one curve, a level norm,
-- marks and a kilometre estimate.
INSERT INTO repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2)
  VALUES (1, 8, 1, 9, 1, 120, 80);
INSERT INTO repair_train (id, repair_project_id, enu_type_train_id) VALUES (1, 1, 4);
INSERT INTO repair_speed_tr (repair_train_id, start_km, start_m, end_km, end_m, speed) VALUES (1, 8, 300, 8, 500, 100);
INSERT INTO repair_curves (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel, enu_norma_width_id,
  prlength1, prlength2, enu_side_id, num_curve, col_radius)
  VALUES (1, 8, 200, 8, 800, 1000, 50, 3, 100, 100, -1, 1, 1);
INSERT INTO repair_norma_level (repair_project_id, start_km, start_m, end_km, end_m, enu_norma_level_id)
  VALUES (1, 8, 1, 9, 1, 2);
INSERT INTO repair_opmarks (repair_project_id, km, m, profile) VALUES (1, 8, 100, 101.5);
INSERT INTO repair_profmarks (repair_project_id, km, m, profile) VALUES (1, 8, 900, 102.25);
INSERT INTO repair_oversteps (repair_project_id, km, ove2, ove3, ove4) VALUES (1, 8, 3, 2, 1);

-- A station ride "ride.s4f" over way 3 of park "Парк А" of Купавна: the trail runs from 0 to 1000, its start
-- and end marks lie on the way's ends, the picket reference point (km 5 m 30) at 120, and two points with
-- heights. Kilometre 4 has the non-standard pickets 3 and 4 of 90 m.
INSERT INTO stw_park (id, adm_station_id, name) VALUES (1, 1, 'Парк А');
INSERT INTO stw_way (id, stw_park_id, code) VALUES (1, 1, '3');
INSERT INTO stw_nst_picket (stw_way_id, km, piket, len) VALUES (1, 4, 3, 90);
INSERT INTO stw_nst_picket (stw_way_id, km, piket, len) VALUES (1, 4, 4, 90);
INSERT INTO stw_trail (id, stw_way_id, filename, start_abs, end_abs) VALUES (1, 1, 'ride.s4f', 0, 1000);
INSERT INTO stw_trail (id, stw_way_id, filename, start_abs, end_abs) VALUES (2, 1, 'twice.s4f', 0, 1000);
INSERT INTO stw_trail (id, stw_way_id, filename, start_abs, end_abs) VALUES (3, 1, 'twice.s4f', 0, 1000);
INSERT INTO stw_trail (id, stw_way_id, filename, start_abs, end_abs) VALUES (4, 1, 'back.s4f', 500, 100);
INSERT INTO stw_point_to_object (id, stw_way_id, km, m, height) VALUES (1, 1, 4, 890, NULL);
INSERT INTO stw_point_to_object (id, stw_way_id, km, m, height) VALUES (2, 1, 5, 910, 12.5);
INSERT INTO stw_point_to_object (id, stw_way_id, km, m, height) VALUES (3, 1, 5, 30, 13.25);
INSERT INTO stw_function_to_point (stw_point_to_object_id, stw_way_id, enu_point_type_id) VALUES (1, 1, 1);
INSERT INTO stw_function_to_point (stw_point_to_object_id, stw_way_id, enu_point_type_id) VALUES (2, 1, 2);
INSERT INTO stw_function_to_point (stw_point_to_object_id, stw_way_id, enu_point_type_id) VALUES (3, 1, 3);
INSERT INTO stw_opmark (id, stw_trail_id, abscoord) VALUES (1, 1, 0);
INSERT INTO stw_opmark (id, stw_trail_id, abscoord) VALUES (2, 1, 1000);
INSERT INTO stw_opmark (id, stw_trail_id, abscoord) VALUES (3, 1, 120);
INSERT INTO stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) VALUES (1, 1);
INSERT INTO stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) VALUES (2, 2);
INSERT INTO stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) VALUES (3, 3);
