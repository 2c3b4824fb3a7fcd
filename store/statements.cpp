// The text, parameters and cursor of every statement of the data module. The
// texts are written in SQLite's dialect: "||" joins texts, "x is null" tests for
// NULL and yes/no values are written -1 and 0. Parameters are listed in the order
// of their first appearance in the text, which is how values reach them.

#include "store/statements.h"

#include <cstring>

namespace qvo {
namespace {

// The one-letter aliases keep each parameter list on one line; ParamDef already defaults to Text,
// so {"x", T} is the same as {"x"}.
constexpr ParamType T = ParamType::Text;
// Integer goes only to vnum_dvd3 and vnum_dvd4 of Recherche and vid_sujet of liste_taches. In
// Recherche those two are compared with IIf results, which carry no column affinity, and SQLite
// ranks any text above any number, so an integer value is what makes that comparison numeric.
constexpr ParamType I = ParamType::Integer;
// Untyped marks the sl values of the category and organisation inserts and updates, the sl of
// liste_cat_sl and liste_org_sl, and all the values of UpdateKeywords, Similar_Subjects and
// Update_URL.
constexpr ParamType U = ParamType::Untyped;
// Static goes to the statements whose rows are listed, such as Recherche, most "select * ... order
// by" lists, liste_taches, Similar_Subjects, ListeAnnees and Trash. One of them,
// req_records_statistics, gives one row per volume with NULL read as 0: Prv, Fam and Free count
// that volume's rows of securite 1, 2 and 3, and Suivi those with suivi -1.
constexpr CursorKind S = CursorKind::Static;
// Forward goes to every insert, update and delete, and to lookups such as max_num, Last_ID, Sujet,
// GetPassword and SearchExtension.
constexpr CursorKind F = CursorKind::Forward;

// Each entry gives a name, a text with :name parameters, the parameter list and a cursor kind.
// Recherche reads its optional text columns through IIf(x is null,'',x) before like, so a '%'
// pattern also keeps rows where the column is NULL, which a plain like would drop. A NULL volume
// is read as the highest volume of the volumes table, so unnumbered subjects match the current
// volume. securite and the three sl columns keep a row only when they reach the given minimum
// level.
std::vector<StatementDef> makeStatements() {
  // Recherche keeps a row when any branch holds: all five keys match mots_cles, all five
  // supplementary keys match mots_cles_supp, vdeep holds and all five content keys match
  // detail_contenu, or vtext holds and id is in the JSON array vtext_ids, so '[3,17]' picks ids 3
  // and 17. For ListeAnnees with years 2021 and 2019 and an undated row, the recursion yields
  // 2021, then 2019, then NULL, which ends it and is dropped; one NULL is then appended for the
  // undated rows.
  return {
      {"Recherche",
         "select id, qvo_data.categorie as categorie, qvo_data.organisme as organisme, "
         "qvo_data.organisme_to as organisme_to, mots_cles, mots_cles||' ['||format(annee,'0000')||']' "
         "as mots_cles1, mots_cles_supp, detail_contenu, IIf(secret_data is not null and "
         "secret_data<>'','+',secret_data) as SD, format(volume,'0000')||'-'||format(num_ordre,'0#') as "
         "code, volume, num_ordre, securite, suivi, annee, code_conteneur, folio, num_dvd, end_dvd, "
         "supprime, source, urls, secret_data, notes, wiki_name, insert_date from ((qvo_data inner join "
         "categorie on qvo_data.categorie=categorie.categorie) inner join organisme on "
         "qvo_data.organisme=organisme.organisme) inner join organisme as organisme_to on "
         "qvo_data.organisme_to=organisme_to.organisme where IIf(qvo_data.categorie is "
         "null,'',qvo_data.categorie) like :vcategorie and IIf(qvo_data.organisme is "
         "null,'',qvo_data.organisme) like :vorganisme and IIf(qvo_data.organisme_to is "
         "null,'',qvo_data.organisme_to) like :vorganisme_to and ((plain_like(:key1, mots_cles) and "
         "plain_like(:key2, mots_cles) and plain_like(:key3, mots_cles) and plain_like(:key4, mots_cles) "
         "and plain_like(:key5, mots_cles)) or (plain_like(:key_supp1, mots_cles_supp) and "
         "plain_like(:key_supp2, mots_cles_supp) and plain_like(:key_supp3, mots_cles_supp) and "
         "plain_like(:key_supp4, mots_cles_supp) and plain_like(:key_supp5, mots_cles_supp)) or (:vdeep "
         "and plain_like(:key_detcont1, detail_contenu) and plain_like(:key_detcont2, detail_contenu) and "
         "plain_like(:key_detcont3, detail_contenu) and plain_like(:key_detcont4, detail_contenu) and "
         "plain_like(:key_detcont5, detail_contenu)) or (:vtext and id in (select value from "
         "json_each(:vtext_ids)))) and IIf(volume is null,(select max(volume) as volume from "
         "volumes),format(volume,'0000')) like :vvolume and annee like :vannee and securite>=:vsecurite "
         "and categorie.sl>=:vslc and organisme.sl>=:vslo and organisme_to.sl>=:vsloto and suivi like "
         ":vsuivi and IIf(num_ordre is null,'',format(num_ordre,'0#')) like :vnum_ordre and "
         "IIf(code_conteneur is null,'',code_conteneur) like :vcode_conteneur and IIf(folio is "
         "null,'',folio) like :vfolio and ((Not IsNumeric(:vnum_dvd1)) or (IsNumeric(:vnum_dvd2) and "
         "IIf(num_dvd is null,0,num_dvd) <= :vnum_dvd3 and IIf(end_dvd is null,0,end_dvd) >= "
         ":vnum_dvd4)) and supprime=:vsupprime order by code_conteneur,folio,num_dvd,mots_cles,annee "
         "desc,volume desc,num_ordre desc;",
       {{"vcategorie", T}, {"vorganisme", T}, {"vorganisme_to", T}, {"key1", T}, {"key2", T}, {"key3", T}, {"key4", T}, {"key5", T}, {"key_supp1", T}, {"key_supp2", T}, {"key_supp3", T}, {"key_supp4", T}, {"key_supp5", T}, {"vdeep", T}, {"key_detcont1", T}, {"key_detcont2", T}, {"key_detcont3", T}, {"key_detcont4", T}, {"key_detcont5", T}, {"vtext", T}, {"vtext_ids", T}, {"vvolume", T}, {"vannee", T}, {"vsecurite", T}, {"vslc", T}, {"vslo", T}, {"vsloto", T}, {"vsuivi", T}, {"vnum_ordre", T}, {"vcode_conteneur", T}, {"vfolio", T}, {"vnum_dvd1", T}, {"vnum_dvd2", T}, {"vnum_dvd3", I}, {"vnum_dvd4", I}, {"vsupprime", T}},
       S},
      {"max_num",
         "select max(num_ordre) as max_num from qvo_data where volume=:vvolume;",
       {{"vvolume", T}},
       F},
      {"req_update_record",
         "update qvo_data set categorie=vcategorie, organisme=vorganisme, organisme_to=vorganisme_to, "
         "mots_cles=vmots_cles, mots_cles_supp=vmots_cles_supp, securite=vsecurite, suivi=vsuivi, "
         "annee=vannee, code_conteneur=vcode_conteneur, folio=vfolio, num_dvd=vnum_dvd, "
         "end_dvd=vend_dvd, urls=vurls, secret_data=vsecret_data, notes=vnotes where id=vid;",
       {{"vcategorie", T}, {"vorganisme", T}, {"vorganisme_to", T}, {"vmots_cles", T}, {"vmots_cles_supp", T}, {"vsecurite", T}, {"vsuivi", T}, {"vannee", T}, {"vcode_conteneur", T}, {"vfolio", T}, {"vnum_dvd", T}, {"vend_dvd", T}, {"vurls", T}, {"vsecret_data", T}, {"vnotes", T}, {"vid", T}},
       F},
      {"req_records_statistics",
         "select format(IIF((volume is null),0,volume),'0000') as volume, (select count(securite) from "
         "qvo_data as table2 where table2.securite=1 and IIF((table2.volume is "
         "null),0,table2.volume)=IIF((qvo_data.volume is null),0,qvo_data.volume)) as Prv, (select "
         "count(securite) from qvo_data as table2 where table2.securite=2 and IIF((table2.volume is "
         "null),0,table2.volume)=IIF((qvo_data.volume is null),0,qvo_data.volume)) as Fam, (select "
         "count(securite) from qvo_data as table2 where table2.securite=3 and IIF((table2.volume is "
         "null),0,table2.volume)=IIF((qvo_data.volume is null),0,qvo_data.volume)) as Free, "
         "count(IIF((num_ordre is null),0,num_ordre)) as total_folders, (select count(suivi) from "
         "qvo_data as table2 where table2.suivi=-1 and IIF((table2.volume is "
         "null),0,table2.volume)=IIF((qvo_data.volume is null),0,qvo_data.volume)) as Suivi from "
         "qvo_data group by volume order by format(IIF((volume is null),0,volume),'0000') desc;",
       {},
       S},
      {"req_enable_disable_suivi",
         "update qvo_data set suivi=vsuivi where id=vid;",
       {{"vsuivi", T}, {"vid", T}},
       F},
      {"req_update_level",
         "update qvo_data set securite=vsecurite where id=vid;",
       {{"vsecurite", T}, {"vid", T}},
       F},
      {"req_liste_categories",
         "select * from categorie order by categorie;",
       {},
       S},
      {"req_liste_organismes",
         "select * from organisme order by organisme;",
       {},
       S},
      {"req_insert_organisme",
         "insert into organisme(organisme,sl) values (:vorganisme,:vsl);",
       {{"vorganisme", T}, {"vsl", U}},
       F},
      {"req_update_organisme",
         "update organisme set organisme=:vorganisme_new,sl=:vsl where organisme=:vorganisme_old;",
       {{"vorganisme_new", T}, {"vsl", U}, {"vorganisme_old", T}},
       F},
      {"req_delete_organisme",
         "delete from organisme where organisme=vorganisme;",
       {{"vorganisme", T}},
       F},
      {"req_insert_categorie",
         "insert into categorie(categorie,sl) values (:vcategorie,:vsl);",
       {{"vcategorie", T}, {"vsl", U}},
       F},
      {"req_update_categorie",
         "update categorie set categorie=:vcategorie_new,sl=:vsl where categorie=:vcategorie_old;",
       {{"vcategorie_new", T}, {"vsl", U}, {"vcategorie_old", T}},
       F},
      {"req_delete_categorie",
         "delete from categorie where categorie=:vcategorie;",
       {{"vcategorie", T}},
       F},
      {"req_new_record",
         "insert into "
         "qvo_data(volume,num_ordre,categorie,organisme,organisme_to,mots_cles,mots_cles_supp,securite,sui"
         "vi,annee,code_conteneur,folio,num_dvd,end_dvd,source,detail_contenu,urls,secret_data,notes) "
         "values "
         "(vvolume,vnum_ordre,vcategorie,vorganisme,vorganisme_to,vmots_cles,vmots_cles_supp,vsecurite,vsu"
         "ivi,vannee,vcode_conteneur,vfolio,vnum_dvd,vend_dvd,vsource,vdetail_contenu,vurls,vsecret_data,v"
         "notes);",
       {{"vvolume", T}, {"vnum_ordre", T}, {"vcategorie", T}, {"vorganisme", T}, {"vorganisme_to", T}, {"vmots_cles", T}, {"vmots_cles_supp", T}, {"vsecurite", T}, {"vsuivi", T}, {"vannee", T}, {"vcode_conteneur", T}, {"vfolio", T}, {"vnum_dvd", T}, {"vend_dvd", T}, {"vsource", T}, {"vdetail_contenu", T}, {"vurls", T}, {"vsecret_data", T}, {"vnotes", T}},
       F},
      {"req_current_volume",
         "select max(volume) as cur_vol from volumes;",
       {},
       F},
      {"req_volumes",
         "select Format(volume,'0000') as volume,Nb_Disques,date_creation from volumes order by "
         "Format(volume,'0000') desc;",
       {},
       S},
      {"req_insert_volume",
         "insert into volumes(volume) values (vvolume);",
       {{"vvolume", T}},
       F},
      {"req_update_volume",
         "update volumes set nb_disques=vnb_disques where volume=vvolume;",
       {{"vnb_disques", T}, {"vvolume", T}},
       F},
      {"Conteneurs",
         "select * from conteneurs order by code_conteneur;",
       {},
       S},
      {"req_insert_conteneur",
         "insert into conteneurs(code_conteneur) values (vcode_conteneur);",
       {{"vcode_conteneur", T}},
       F},
      {"req_update_conteneur",
         "update conteneurs set code_conteneur=vcode_conteneur_new where "
         "code_conteneur=vcode_conteneur_old;",
       {{"vcode_conteneur_new", T}, {"vcode_conteneur_old", T}},
       F},
      {"req_delete_conteneur",
         "delete from conteneurs where code_conteneur=vcode_conteneur;",
       {{"vcode_conteneur", T}},
       F},
      {"req_update_supprime",
         "update qvo_data set supprime=vsupprime where id=vid;",
       {{"vsupprime", T}, {"vid", T}},
       F},
      {"Req_config",
         "select * from config;",
       {},
       S},
      {"Sujet",
         "SELECT id, categorie, organisme, organisme_to, mots_cles, mots_cles||' "
         "['||format(annee,'0000')||']' as mots_cles1, mots_cles_supp, detail_contenu, urls, "
         "secret_data, notes, format(volume,'0000')||'-'||format(num_ordre,'0#') AS code, "
         "volume,num_ordre,securite,suivi,annee,code_conteneur,folio,num_dvd,end_dvd,supprime,source "
         "from qvo_data where id=:vid;",
       {{"vid", T}},
       F},
      {"Req_UpdateQVOPaths",
         "update config set base_path=:vbase_path, archive_path=:varchive_path, "
         "db_backup_path=:vdb_backup_path;",
       {{"vbase_path", T}, {"varchive_path", T}, {"vdb_backup_path", T}},
       F},
      {"Update_Volume_Sujet",
         "update qvo_data set volume=vvolume, num_ordre=vnum_ordre where id=vid;",
       {{"vvolume", T}, {"vnum_ordre", T}, {"vid", T}},
       F},
      {"Last_ID",
         "select max(id) as last_id from qvo_data;",
       {},
       F},
      {"Req_UpdateFingerPrint",
         "update config set archive_folders_count=vfolders, archive_files_count=vfiles, "
         "archive_size=vsize;",
       {{"vfolders", T}, {"vfiles", T}, {"vsize", T}},
       F},
      {"Extensions",
         "select * from extensions order by signification;",
       {},
       S},
      {"SearchExtension",
         "select * from extensions where extension=vextension and inclure=-1;",
       {{"vextension", T}},
       F},
      {"Insert_Extension",
         "insert into extensions(extension,signification) values (vextension,vsignification);",
       {{"vextension", T}, {"vsignification", T}},
       F},
      {"Update_Extension",
         "update extensions set extension=:vextension_new, signification=:vsignification where "
         "extension=:vextension_old;",
       {{"vextension_new", T}, {"vsignification", T}, {"vextension_old", T}},
       F},
      {"Delete_Extension",
         "delete from extensions where extension=:vextension;",
       {{"vextension", T}},
       F},
      {"IncludeExtension",
         "update extensions set inclure=-1 where extension=:vextension;",
       {{"vextension", T}},
       F},
      {"ExcludeExtension",
         "update extensions set inclure=0 where extension=:vextension;",
       {{"vextension", T}},
       F},
      {"UpdateKeywords",
         "update qvo_data set detail_contenu=:vdetail_contenu where id=:vid;",
       {{"vdetail_contenu", U}, {"vid", U}},
       F},
      {"IncludeExcludeAll",
         "update extensions set inclure=:vinclure;",
       {{"vinclure", T}},
       F},
      {"UpdatePassword",
         "update config set qvo_password=:vqvo_password;",
       {{"vqvo_password", T}},
       F},
      {"GetPassword",
         "select qvo_password from config;",
       {},
       F},
      {"liste_taches",
         "select * from taches where id_sujet=:vid_sujet order by importance,lieu,tache;",
       {{"vid_sujet", I}},
       S},
      {"insert_task",
         "insert into taches (tache,id_sujet,importance,lieu,objets_requis) "
         "values(vtache,vid_sujet,vimportance,vlieu,vobjets_requis);",
       {{"vtache", T}, {"vid_sujet", T}, {"vimportance", T}, {"vlieu", T}, {"vobjets_requis", T}},
       F},
      {"update_task",
         "update taches set "
         "tache=vtache_new,importance=vimportance,lieu=vlieu,objets_requis=vobjets_requis where "
         "id_sujet=vid_sujet and tache=vtache_old;",
       {{"vtache_new", T}, {"vimportance", T}, {"vlieu", T}, {"vobjets_requis", T}, {"vid_sujet", T}, {"vtache_old", T}},
       F},
      {"delete_task",
         "delete from taches where tache=vtache and id_sujet=vid_sujet;",
       {{"vtache", T}, {"vid_sujet", T}},
       F},
      {"end_task",
         "update taches set terminee=-1 where tache=vtache and id_sujet=vid_sujet;",
       {{"vtache", T}, {"vid_sujet", T}},
       F},
      {"activate_task",
         "update taches set terminee=0 where tache=vtache and id_sujet=vid_sujet;",
       {{"vtache", T}, {"vid_sujet", T}},
       F},
      {"insert_lieu",
         "insert into lieux(lieu) values(vlieu);",
       {{"vlieu", T}},
       F},
      {"update_lieu",
         "update lieux set lieu=vlieu_new where lieu=vlieu_old;",
       {{"vlieu_new", T}, {"vlieu_old", T}},
       F},
      {"delete_lieu",
         "delete from lieux where lieu=vlieu;",
       {{"vlieu", T}},
       F},
      {"liste_lieux",
         "select * from lieux order by lieu;",
       {},
       S},
      {"move_tasks",
         "update taches set id_sujet=vid_sujet_new where id_sujet=vid_sujet_old;",
       {{"vid_sujet_new", T}, {"vid_sujet_old", T}},
       F},
      {"ActiveSubjectTasks",
         "select * from taches where id_sujet=vid_sujet and terminee=0;",
       {{"vid_sujet", T}},
       F},
      {"Similar_Subjects",
         "SELECT id, volume, categorie, organisme, organisme_to, mots_cles, annee, mots_cles||' "
         "['||format(annee,'0000')||']' as mots_cles1, "
         "format(volume,'0000')||'-'||format(num_ordre,'0#') AS code FROM qvo_data WHERE mots_cles like "
         ":vmots_cles and annee like :vannee and IIf((volume is null),(select max(volume) as volume from "
         "volumes),volume) like :vvolume and id<>:vid order by mots_cles,annee;",
       {{"vmots_cles", U}, {"vannee", U}, {"vvolume", U}, {"vid", U}},
       S},
      // Every year of the subjects, newest first (and NULL last, as "group by
      // annee order by annee desc" gives them), found by stepping down the
      // year index from year to year rather than reading every row.
      {"ListeAnnees",
         "with recursive years(annee) as (select max(annee) from qvo_data union all select (select "
         "max(annee) from qvo_data where annee < years.annee) from years where years.annee is not "
         "null) select annee from (select annee from years where annee is not null union all select "
         "null where exists (select 1 from qvo_data where annee is null)) order by annee desc;",
       {},
       S},
      {"req_liste_organismes_to",
         "select * from organisme order by organisme;",
       {},
       S},
      {"Trash",
         "SELECT id,volume,mots_cles,num_ordre,format(volume,'0000')||'-'||format(num_ordre,'0#') AS "
         "code FROM qvo_data WHERE supprime=-1 and volume is not null order by volume,num_ordre;",
       {},
       S},
      {"special_keywords",
         "select * from special_keywords order by mot_cle;",
       {},
       S},
      {"insert_special_keyword",
         "insert into special_keywords(mot_cle,sl) values (:vmotcle,:vsl);",
       {{"vmotcle", T}, {"vsl", T}},
       F},
      {"update_special_keyword",
         "update special_keywords set mot_cle=:vmotcle_new,sl=:vsl where mot_cle=:vmotcle_old;",
       {{"vmotcle_new", T}, {"vsl", T}, {"vmotcle_old", T}},
       F},
      {"delete_special_keyword",
         "delete from special_keywords where mot_cle=:vmotcle;",
       {{"vmotcle", T}},
       F},
      {"add_special_key_to_subject",
         "update qvo_data set mots_cles_supp=:vmots_cles_supp where id=:vid;",
       {{"vmots_cles_supp", T}, {"vid", T}},
       F},
      {"special_Keywords_SL",
         "select * from special_keywords where sl>=:vsl order by mot_cle;",
       {{"vsl", T}},
       S},
      {"liste_cat_sl",
         "select * from categorie where sl>=:vsl order by categorie;",
       {{"vsl", U}},
       S},
      {"liste_org_sl",
         "select * from organisme where sl>=:vsl order by organisme;",
       {{"vsl", U}},
       S},
      {"Update_URL",
         "update qvo_data set urls=:vurls where id=:vid;",
       {{"vurls", U}, {"vid", U}},
       F},
      {"Update_Add_Keys",
         "update qvo_data set mots_cles_supp=:vkeys where id=:vid;",
       {{"vkeys", T}, {"vid", T}},
       F},
      {"Update_Notes",
         "update qvo_data set notes=:vnotes where id=:vid;",
       {{"vnotes", T}, {"vid", T}},
       F},
      {"Wikis",
         "select * from wikis order by wiki_name;",
       {},
       F},
  };
}

}  // namespace

// Every caller shares this one list, so statements made from the same name see the same text,
// parameters and cursor kind.
const std::vector<StatementDef>& catalogueStatements() {
  // Built on the first call only. C++ runs this initialisation once even when threads race, and
  // the vector lives until program exit, so the references and pointers handed out here and by
  // findStatement stay valid.
  static const std::vector<StatementDef> all = makeStatements();
  return all;
}

// Matching is exact and case-sensitive, so "recherche" does not find "Recherche", and the first of
// any equal names wins. name must not be null, since strcmp needs two strings.
const StatementDef* findStatement(const char* name) {
  // This is a linear scan: a name near the end of the list costs one strcmp per earlier entry.
  for (const StatementDef& d : catalogueStatements())
    if (std::strcmp(d.name, name) == 0) return &d;
  // An unknown name gives nullptr rather than throwing, so the caller must check it before
  // dereferencing.
  return nullptr;
}

}  // namespace qvo
