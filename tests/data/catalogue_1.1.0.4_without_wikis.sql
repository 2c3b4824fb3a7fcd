-- A catalogue as version 1.1.0.4 left it: no wikis table, no wiki_name column
-- and no relation to it, yes/no columns without their rules (a NULL follow-up,
-- a 1 for true), no wiki counter and no collation mark. It holds subjects,
-- tasks, a deleted subject's number, and a password in the legacy cipher.
CREATE TABLE categorie (categorie TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY, sl INTEGER);
CREATE TABLE organisme (organisme TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY, sl INTEGER);
CREATE TABLE special_keywords (mot_cle TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY, sl INTEGER);
CREATE TABLE volumes (volume INTEGER NOT NULL PRIMARY KEY, Nb_Disques INTEGER DEFAULT 0,
                      date_creation TEXT DEFAULT (datetime('now', 'localtime')));
CREATE TABLE conteneurs (code_conteneur TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY);
CREATE TABLE lieux (lieu TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY);
CREATE TABLE qvo_data (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  volume INTEGER,
  num_ordre INTEGER,
  categorie TEXT COLLATE QVOCASE REFERENCES categorie (categorie) ON UPDATE CASCADE ON DELETE RESTRICT,
  organisme TEXT COLLATE QVOCASE REFERENCES organisme (organisme) ON UPDATE CASCADE ON DELETE RESTRICT,
  organisme_to TEXT COLLATE QVOCASE REFERENCES organisme (organisme) ON UPDATE CASCADE ON DELETE RESTRICT,
  mots_cles TEXT COLLATE QVOCASE,
  mots_cles_supp TEXT COLLATE QVOCASE,
  detail_contenu TEXT COLLATE QVOCASE,
  securite INTEGER,
  suivi INTEGER,
  annee INTEGER,
  code_conteneur TEXT COLLATE QVOCASE REFERENCES conteneurs (code_conteneur) ON UPDATE CASCADE ON DELETE RESTRICT,
  folio TEXT COLLATE QVOCASE,
  num_dvd INTEGER,
  end_dvd INTEGER,
  supprime INTEGER DEFAULT 0,
  source TEXT COLLATE QVOCASE,
  urls TEXT COLLATE QVOCASE,
  secret_data TEXT,
  notes TEXT COLLATE QVOCASE,
  insert_date TEXT DEFAULT (datetime('now', 'localtime'))
);
CREATE INDEX qvo_data_volume ON qvo_data (volume, num_ordre);
CREATE TABLE config (
  N INTEGER NOT NULL PRIMARY KEY,
  base_path TEXT COLLATE QVOCASE,
  archive_path TEXT COLLATE QVOCASE,
  db_backup_path TEXT COLLATE QVOCASE,
  import_folder TEXT COLLATE QVOCASE,
  archive_folders_count INTEGER DEFAULT 0,
  archive_files_count INTEGER DEFAULT 0,
  archive_size INTEGER DEFAULT 0,
  qvo_password TEXT
);
CREATE TABLE extensions (extension TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY, signification TEXT COLLATE QVOCASE,
                         inclure INTEGER DEFAULT 0);
CREATE TABLE taches (
  tache TEXT COLLATE QVOCASE,
  id_sujet INTEGER,
  importance TEXT COLLATE QVOCASE,
  lieu TEXT COLLATE QVOCASE REFERENCES lieux (lieu) ON UPDATE CASCADE ON DELETE RESTRICT,
  objets_requis TEXT COLLATE QVOCASE,
  terminee INTEGER DEFAULT 0
);

INSERT INTO categorie VALUES ('Taxes', 3), ('Health', 2), ('Bank', 1);
INSERT INTO organisme VALUES ('City Hall', 3), ('Dr Martin', 2), ('Family', 3);
INSERT INTO conteneurs VALUES ('BOX-01'), ('BOX-02');
INSERT INTO lieux VALUES ('HOME'), ('OFFICE');
INSERT INTO special_keywords VALUES ('urgent', 3);
INSERT INTO volumes (volume, Nb_Disques, date_creation) VALUES (2014, 2, '2014-01-02 10:00:00'), (2015, 0, '2015-01-05 09:30:00');
INSERT INTO qvo_data (id, volume, num_ordre, categorie, organisme, organisme_to, mots_cles, securite, suivi, annee,
                      code_conteneur, folio, supprime, source, urls, secret_data, notes, insert_date) VALUES
  (1, 2014, 1, 'Taxes', 'City Hall', 'Family', 'PROPERTY TAX 2014', 3, -1, 2014, 'BOX-01', 'A1', 0, 'User',
   'https://example.org/tax', NULL, 'paid in march', '2014-03-01 12:00:00'),
  (2, 2014, 2, 'Health', 'Dr Martin', 'Family', 'BLOOD TEST', 2, NULL, 2014, 'BOX-01', 'A2', 0, 'Folder',
   NULL, 'Ãé¨ÊÙ', NULL, '2014-05-10 08:00:00'),
  (3, 2015, 1, 'Bank', 'City Hall', 'Family', 'ACCOUNT STATEMENTS', 1, 1, 2015, 'BOX-02', NULL, 0, 'File',
   NULL, NULL, NULL, '2015-02-01 18:45:00'),
  (5, NULL, NULL, 'Taxes', 'Family', 'City Hall', 'DRAFT LETTER', 3, 0, 2015, NULL, NULL, -1, 'User',
   NULL, NULL, 'in the trash', '2015-03-03 11:11:11');
-- Subject 4 was deleted for good: its number is never given again.
UPDATE sqlite_sequence SET seq = 6 WHERE name = 'qvo_data';
INSERT INTO taches VALUES
  ('Pay the second instalment', 1, 'A', 'HOME', 'cheque book', 0),
  ('Ask for the results', 2, 'B', 'OFFICE', NULL, NULL),
  ('File the statements', 3, 'C', 'HOME', 'folder', 1);
INSERT INTO config VALUES (1, '/home/user/MyCBD/', '/media/user/ARCHIVE/MyABD/', '/home/user/MyDBBD/', '', 12, 345,
                           6789012345, 'Â£§ºÅ¤¡Ý');
INSERT INTO extensions VALUES ('.pdf', 'PDF document', -1), ('.txt', 'Text file', 1), ('.tmp', 'Temporary', NULL);
