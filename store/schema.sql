-- The catalogue as shipped: every table, key, default and relation, the one
-- configuration row and a starter list of common file extensions. Text columns
-- compare and sort in people's order (collation QVOCASE): letter case is
-- ignored, accented letters sort beside their base letter and stay distinct
-- from it. Yes/no columns hold -1 for true and 0 for false, never NULL.

PRAGMA foreign_keys = ON;

CREATE TABLE categorie (
  categorie TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY,
  sl INTEGER
);

CREATE TABLE organisme (
  organisme TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY,
  sl INTEGER
);

CREATE TABLE special_keywords (
  mot_cle TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY,
  sl INTEGER
);

CREATE TABLE volumes (
  volume INTEGER NOT NULL PRIMARY KEY,
  Nb_Disques INTEGER DEFAULT 0,
  date_creation TEXT DEFAULT (datetime('now', 'localtime'))
);

CREATE TABLE conteneurs (
  code_conteneur TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY
);

CREATE TABLE lieux (
  lieu TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY
);

CREATE TABLE wikis (
  wiki_name TEXT COLLATE QVOCASE NOT NULL,
  created_on TEXT NOT NULL,
  wiki_id INTEGER UNIQUE,
  image_id INTEGER NOT NULL DEFAULT 0,
  CONSTRAINT PrimaryKey PRIMARY KEY (wiki_name)
);

-- A counter beside a text key: each new wiki gets the number after the last
-- one ever given, so a deleted wiki's number never comes back (the wiki
-- library keeps its pages under it). A number given by hand moves the counter.
CREATE TABLE wiki_sequence (
  last_id INTEGER NOT NULL
);
INSERT INTO wiki_sequence (last_id) VALUES (0);

CREATE TRIGGER wikis_counter AFTER INSERT ON wikis WHEN new.wiki_id IS NULL
BEGIN
  UPDATE wiki_sequence SET last_id = max(last_id, (SELECT ifnull(max(wiki_id), 0) FROM wikis)) + 1;
  UPDATE wikis SET wiki_id = (SELECT last_id FROM wiki_sequence) WHERE rowid = new.rowid;
END;

CREATE TRIGGER wikis_counter_given AFTER INSERT ON wikis WHEN new.wiki_id IS NOT NULL
BEGIN
  UPDATE wiki_sequence SET last_id = max(last_id, new.wiki_id);
END;

CREATE TRIGGER wikis_counter_changed AFTER UPDATE OF wiki_id ON wikis WHEN new.wiki_id IS NOT NULL
BEGIN
  UPDATE wiki_sequence SET last_id = max(last_id, new.wiki_id);
END;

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
  suivi INTEGER NOT NULL DEFAULT 0 CHECK (suivi IN (-1, 0)),
  annee INTEGER,
  code_conteneur TEXT COLLATE QVOCASE REFERENCES conteneurs (code_conteneur) ON UPDATE CASCADE ON DELETE RESTRICT,
  folio TEXT COLLATE QVOCASE,
  num_dvd INTEGER,
  end_dvd INTEGER,
  supprime INTEGER NOT NULL DEFAULT 0 CHECK (supprime IN (-1, 0)),
  source TEXT COLLATE QVOCASE,
  urls TEXT COLLATE QVOCASE,
  secret_data TEXT,
  notes TEXT COLLATE QVOCASE,
  wiki_name TEXT COLLATE QVOCASE,
  insert_date TEXT DEFAULT (datetime('now', 'localtime')),
  CONSTRAINT wikis_qvo_data FOREIGN KEY (wiki_name) REFERENCES wikis (wiki_name) ON UPDATE CASCADE ON DELETE SET NULL
);

CREATE INDEX qvo_data_volume ON qvo_data (volume, num_ordre);
CREATE INDEX qvo_data_categorie ON qvo_data (categorie);
CREATE INDEX qvo_data_organisme ON qvo_data (organisme);
CREATE INDEX qvo_data_organisme_to ON qvo_data (organisme_to);
CREATE INDEX qvo_data_code_conteneur ON qvo_data (code_conteneur);
CREATE INDEX qvo_data_wiki_name ON qvo_data (wiki_name);
-- The year menu lists every year of the subjects at each start: read from
-- this index, not from every row.
CREATE INDEX qvo_data_annee ON qvo_data (annee);

CREATE TABLE config (
  N INTEGER NOT NULL PRIMARY KEY CHECK (N = 1),
  base_path TEXT COLLATE QVOCASE,
  archive_path TEXT COLLATE QVOCASE,
  db_backup_path TEXT COLLATE QVOCASE,
  import_folder TEXT COLLATE QVOCASE,
  archive_folders_count INTEGER DEFAULT 0,
  archive_files_count INTEGER DEFAULT 0,
  archive_size INTEGER DEFAULT 0,
  qvo_password TEXT
);

CREATE TABLE extensions (
  extension TEXT COLLATE QVOCASE NOT NULL PRIMARY KEY,
  signification TEXT COLLATE QVOCASE,
  inclure INTEGER NOT NULL DEFAULT 0 CHECK (inclure IN (-1, 0))
);

CREATE TABLE taches (
  tache TEXT COLLATE QVOCASE,
  id_sujet INTEGER,
  importance TEXT COLLATE QVOCASE,
  lieu TEXT COLLATE QVOCASE REFERENCES lieux (lieu) ON UPDATE CASCADE ON DELETE RESTRICT,
  objets_requis TEXT COLLATE QVOCASE,
  terminee INTEGER NOT NULL DEFAULT 0 CHECK (terminee IN (-1, 0))
);

-- A task is known by its subject and its text: the same text twice for one
-- subject is refused.
CREATE UNIQUE INDEX taches_sujet_tache ON taches (id_sujet, tache);
CREATE INDEX taches_id_sujet ON taches (id_sujet);
CREATE INDEX taches_lieu ON taches (lieu);

-- Each verification of an archived volume against its manifest: when, and
-- what it found ("Sound", "Differences", "No manifest", "Not readable",
-- "Cancelled"). The Volumes window shows each volume's last one.
CREATE TABLE verifications (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  volume INTEGER NOT NULL REFERENCES volumes (volume) ON UPDATE CASCADE ON DELETE RESTRICT,
  date_verification TEXT NOT NULL DEFAULT (datetime('now', 'localtime')),
  outcome TEXT NOT NULL,
  files_checked INTEGER NOT NULL DEFAULT 0,
  differences INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX verifications_volume ON verifications (volume);

-- The order the indexes of QVOCASE columns were built in (the collation's
-- version). A catalogue opened under another order has them rebuilt once.
CREATE TABLE collation_order (
  N INTEGER NOT NULL PRIMARY KEY CHECK (N = 1),
  version TEXT NOT NULL
);

INSERT INTO config (N, base_path, archive_path, db_backup_path, import_folder,
                    archive_folders_count, archive_files_count, archive_size, qvo_password)
VALUES (1, '', '', '', '', 0, 0, 0, '');

-- Extensions are written as file names end, dot included (.pdf): the files
-- keywords take a file's extension from its last dot on and compare it so.
INSERT INTO extensions (extension, signification, inclure) VALUES
  ('.pdf', 'PDF document', -1),
  ('.doc', 'Word document', -1),
  ('.docx', 'Word document', -1),
  ('.odt', 'OpenDocument text', -1),
  ('.rtf', 'Rich text document', -1),
  ('.txt', 'Text file', -1),
  ('.xls', 'Excel spreadsheet', -1),
  ('.xlsx', 'Excel spreadsheet', -1),
  ('.ods', 'OpenDocument spreadsheet', -1),
  ('.csv', 'Comma-separated values', -1),
  ('.ppt', 'PowerPoint presentation', -1),
  ('.pptx', 'PowerPoint presentation', -1),
  ('.odp', 'OpenDocument presentation', -1),
  ('.htm', 'Web page', -1),
  ('.html', 'Web page', -1),
  ('.xml', 'XML document', -1),
  ('.eml', 'E-mail message', -1),
  ('.msg', 'Outlook message', -1),
  ('.jpg', 'JPEG image', -1),
  ('.jpeg', 'JPEG image', -1),
  ('.png', 'PNG image', -1),
  ('.gif', 'GIF image', -1),
  ('.bmp', 'Bitmap image', -1),
  ('.tif', 'TIFF image', -1),
  ('.tiff', 'TIFF image', -1),
  ('.svg', 'SVG drawing', -1),
  ('.mp3', 'MP3 audio', -1),
  ('.wav', 'Wave audio', -1),
  ('.mp4', 'MPEG-4 video', -1),
  ('.avi', 'AVI video', -1),
  ('.zip', 'ZIP archive', -1),
  ('.7z', '7-Zip archive', -1),
  ('.rar', 'RAR archive', -1);
