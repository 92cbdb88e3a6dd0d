-- Ten rows, for a test that needs a few of each kind and none of the demo
-- catalog's thousand: two students as the demo catalog has them, a room with
-- a place left and a full one, payments with whole and fractional sums.
BEGIN;
INSERT INTO student (Id_zach, Fname, Lname, Fakultet, Kurs) VALUES (20571, 'Петров', 'Иван', 'Экономический', 3);
INSERT INTO student (Id_zach, Fname, Lname, Fakultet, Kurs) VALUES (20572, 'O''Neil', 'Патрик', 'Филологический', 2);
INSERT INTO student (Id_zach, Fname, Lname, Fakultet, Kurs) VALUES (22386, 'Орлов', 'Денис', 'Юридический', 3);
INSERT INTO Room (id_room, Korpus, Kol_mest, Kol_Stul, Kol_stol, Kol_Krovat, Kol_Shkaf, Kol_tumb) VALUES (101, 1, 3, 4, 2, 3, 3, 3);
INSERT INTO Room (id_room, Korpus, Kol_mest, Kol_Stul, Kol_stol, Kol_Krovat, Kol_Shkaf, Kol_tumb) VALUES (102, 1, 1, 1, 1, 1, 1, 1);
INSERT INTO Vselenie (Id_zach, Id_room, Date_vselenie) VALUES (20571, 101, '2026-09-27');
INSERT INTO Vselenie (Id_zach, Id_room, Date_vselenie) VALUES (20572, 102, '2026-08-31');
INSERT INTO Platej (Id_zach, Kashier_fname, Month_oplat, Summ, Date_platej) VALUES (20571, 'касса 2', 'сентябрь', 900.50, '2026-09-05');
INSERT INTO Platej (Id_zach, Kashier_fname, Month_oplat, Summ, Date_platej) VALUES (20571, 'Кузнецова О.Н.', 'октябрь', 850, '2026-10-08');
INSERT INTO Platej (Id_zach, Kashier_fname, Month_oplat, Summ, Date_platej) VALUES (20572, 'Кузнецова О.Н.', 'сентябрь', 1200, '2026-09-07');
COMMIT;
