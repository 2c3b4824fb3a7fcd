/*
 * Holds the fixed data the sample is made from: pick lists with security levels, task places,
 * subject templates per volume, paper-only subjects and word pools. Each accessor returns a
 * function-local static built on its first call and kept for the program's life, so callers may
 * keep references and pointers into it. The data must agree with itself: every category, author
 * and addressee a template names must be in the lists, or planning stops, and expanded keywords
 * must stay unique within a volume.
 */
#include "household.h"

namespace qvo::sample {

// Month names indexed 0 to 11. planVolume uses them as {M} labels, and fileContent looks up month
// - 1 for dates, so months must stay within 1 to 12.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// Categories with their security levels, matched by exact text. A subject's level is the lowest of
// its template's and these, so Legal at 1 pulls any legal subject down to 1. fileContent also
// compares against Bills & utilities to add an amount to PDFs.
const std::vector<LevelledName>& sampleCategories() {
  static const std::vector<LevelledName> list = {
      {"Bills & utilities", 3}, {"Taxes", 2},          {"Insurance", 3},     {"Car", 3},
      {"House", 3},             {"School", 3},         {"Health", 2},        {"Bank", 3},
      {"Contracts", 3},         {"Work & salary", 2},  {"Travel", 3},        {"Purchases & warranties", 3},
      {"Family papers", 1},     {"Legal", 1},          {"Pets", 3},          {"Charity & gifts", 3},
      {"Sport & clubs", 3},
  };
  // Seventeen categories; Family papers and Legal are the only level-1 ones.
  return list;
}

// Organizations serve both as authors and as addressees. The household members are here because
// templates name them in those roles; Tom Miller, for instance, is the author of the tax return.
// Any level below 3 lowers every subject that names it.
const std::vector<LevelledName>& sampleOrganizations() {
  static const std::vector<LevelledName> list = {
      // the household, mostly the addressees
      {"Miller household", 3}, {"Anna Miller", 3}, {"Tom Miller", 3}, {"Emma Miller", 3}, {"Leo Miller", 3},
      // the authors
      {"City Power & Light", 3}, {"Northern Gas", 3}, {"Northside Water", 3}, {"Harbor Telecom", 3},
      {"Brightline Internet", 3}, {"City Council", 3}, {"Revenue Office", 2}, {"Evergreen Mutual", 3},
      {"Greenfield Motors", 3}, {"Quickfix Garage", 3}, {"Vehicle Licensing Agency", 3}, {"First Harbor Bank", 3},
      {"Oakridge Savings", 2}, {"Nortec Ltd", 2}, {"Silverline Pension Fund", 2}, {"Lakeside Primary School", 3},
      {"Hillcrest High School", 3}, {"Little Stars Crèche", 3}, {"Dr. O'Neill's Practice", 2},
      {"St. Mary's Hospital", 1}, {"Smile Dental Care", 2}, {"Sunway Travel", 3}, {"Bluebird Airlines", 3},
      {"Homeware Store", 3}, {"TechWorld", 3}, {"Oak & Stone Builders", 3}, {"Hartley Plumbing", 3},
      {"FitLife Gym", 3}, {"Riverside Vets", 3}, {"Westfield Football Club", 3}, {"TV Licensing", 3},
      {"Hope Children's Charity", 3}, {"Carter Law Firm", 1}, {"Registry Office", 1}, {"Blake & Co Notaries", 1},
  };
  // The level-1 organizations are the hospital, the law firm, the registry office and the
  // notaries, so any subject naming one is level 1.
  return list;
}

// Special keywords, inserted with their levels as text. finishPlan keeps any of these in a
// template's extra keywords every time, while ordinary extra keywords are kept 70% of the time.
// finishPlan also adds Urgent for open tasks of importance A.
const std::vector<LevelledName>& sampleSpecialKeywords() {
  static const std::vector<LevelledName> list = {
      {"Urgent", 3}, {"To scan", 3}, {"Warranty", 3}, {"Original in safe", 1}};
  return list;
}

// Task places. Every place the templates give their tasks (HOME, ONLINE, BANK, GARAGE, TOWN HALL,
// DOCTOR, SCHOOL) is in this list.
const std::vector<const char*>& samplePlaces() {
  static const std::vector<const char*> list = {"HOME",   "ONLINE", "BANK",   "POST OFFICE", "TOWN HALL",
                                                "GARAGE", "DOCTOR", "SCHOOL", "OFFICE"};
  return list;
}

namespace {

// Volume masks: bit 0 is the first archived volume, bit 1 the second and bit 2 the current one,
// tested as volumes & (1 << index). kAll sets all three bits.
constexpr unsigned kAll = 7, kFirst = 1, kSecond = 2, kCurrent = 4;
using S = SubjectSource;

}  // namespace

// Fields are keywords, category, author, addressee, source, count, level, box, files, extra
// keywords, URLs, notes, tasks and volume mask. The keyword placeholder decides how count is used:
// {M} spreads count months over the year, {Q} dates count quarters, {T} takes the first count
// terms, and with none a single subject is made. For a File source, the keywords are the file name
// itself and files stays empty. Tasks are text, importance letter, place and required objects,
// with objects separated by CR LF.
const std::vector<SubjectTemplate>& sampleSubjects() {
  static const std::vector<SubjectTemplate> list = {
      {"Electricity bill {M}", "Bills & utilities", "City Power & Light", "Miller household", S::User, 12, 3,
       "HOUSEHOLD {Y}", {"{K}.pdf"}, {"energy", "meter reading", "account 4471-2209"},
       {"https://citypower.example/my-account"}, {}, {}, kAll},
      {"Gas bill {M}", "Bills & utilities", "Northern Gas", "Miller household", S::User, 6, 3, "HOUSEHOLD {Y}",
       {"{K}.pdf"}, {"heating", "energy", "meter reading"}, {"https://northerngas.example/account"}, {}, {}, kAll},
      {"Water bill {Q}", "Bills & utilities", "Northside Water", "Miller household", S::User, 4, 3, "HOUSEHOLD {Y}",
       {"{K}.pdf"}, {"water", "direct debit"}, {}, {}, {}, kAll},
      {"Phone invoice {M} {Y}.pdf", "Bills & utilities", "Harbor Telecom", "Tom Miller", S::File, 12, 3, nullptr,
       {}, {"mobile", "phone"}, {"https://harbortelecom.example/billing"}, {}, {}, kAll},
      {"Internet invoice {M} {Y}.pdf", "Bills & utilities", "Brightline Internet", "Miller household", S::File, 6,
       3, nullptr, {}, {"broadband", "internet"}, {}, {}, {}, kAll},
      {"Council tax {Y}", "Bills & utilities", "City Council", "Miller household", S::User, 1, 3, "HOUSEHOLD {Y}",
       {"{K} bill.pdf", "Payment receipt.png"}, {"council", "local tax"}, {"https://citycouncil.example/council-tax"},
       {}, {{"Pay the first council tax instalment", 'B', "BANK", "Council tax reference"}}, kAll},
      {"Income tax return {P}", "Taxes", "Tom Miller", "Revenue Office", S::Folder, 1, 2, "TAX",
       {"Tax return form {P}.pdf", "Summary.txt", "Payslips/Payslips summary {P}.csv",
        "Receipts/Donation receipt.png", "Receipts/Childcare receipt.pdf", "desktop.ini"},
       {"income tax", "deductions"}, {"https://revenue.example/online-services"},
       {"Filed online, reference kept in Summary.txt.", "Childcare receipts go with the next return."},
       {{"Send the tax return", 'A', "ONLINE", "Tax return form\r\nPayslips summary\r\nDonation receipts"},
        {"File the receipts in the tax box", 'C', "HOME", ""}},
       kAll},
      {"Tax assessment notice {P}", "Taxes", "Revenue Office", "Tom Miller", S::User, 1, 2, "TAX",
       {"{K}.pdf", "Letter scan.png"}, {"income tax", "assessment"}, {}, {},
       {{"Check the assessment against the return", 'B', "HOME", "Tax return {P}"}}, kAll},
      {"Car insurance renewal {Y}", "Insurance", "Evergreen Mutual", "Tom Miller", S::User, 1, 3, "CAR",
       {"Renewal notice.pdf", "Policy conditions.pdf", "Green card.png"}, {"car", "insurance", "policy 88-4410"},
       {"https://evergreen-mutual.example/policy", "https://evergreen-mutual.example/claims"}, {},
       {{"Compare car insurance quotes", 'B', "ONLINE", "Current policy number\r\nMileage"}}, kAll},
      {"Home insurance policy {Y}", "Insurance", "Evergreen Mutual", "Miller household", S::User, 1, 3, "HOUSE",
       {"Policy schedule.pdf", "Inventory of valuables.csv"}, {"house", "insurance", "contents"},
       {"https://evergreen-mutual.example/policy"}, {}, {}, kAll},
      {"Car service {M}", "Car", "Quickfix Garage", "Tom Miller", S::User, 2, 3, "CAR",
       {"Invoice.pdf", "Service checklist.txt"}, {"car", "maintenance", "oil change"}, {},
       {"Next service due at 60,000 miles."}, {{"Book the next car service", 'C', "GARAGE", ""}}, kAll},
      {"Vehicle inspection report {Y}", "Car", "Greenfield Motors", "Tom Miller", S::User, 1, 3, "CAR", {"{K}.pdf"},
       {"car", "inspection"}, {}, {}, {{"Fix the rear light before inspection", 'A', "GARAGE", "Spare bulb"}},
       kSecond | kCurrent},
      {"Vehicle registration certificate.pdf", "Car", "Vehicle Licensing Agency", "Tom Miller", S::File, 1, 3,
       nullptr, {}, {"car", "registration", "Original in safe"}, {}, {}, {}, kFirst},
      {"Car tax receipt {Y}.pdf", "Car", "Vehicle Licensing Agency", "Tom Miller", S::File, 1, 3, nullptr, {},
       {"car", "road tax"}, {}, {}, {}, kAll},
      {"Parking permit {Y}", "Car", "City Council", "Tom Miller", S::User, 1, 3, "CAR", {"{K}.pdf"},
       {"parking", "permit"}, {}, {}, {}, kAll},
      {"Bank statements {Q} {Y}", "Bank", "First Harbor Bank", "Miller household", S::Folder, 4, 2, "BANK {Y}",
       {"Statement {Q} {Y}.pdf", "Transactions {Q} {Y}.csv"}, {"current account", "statement"},
       {"https://firstharbor.example/online-banking"}, {}, {}, kAll},
      {"Savings account annual statement {Y}", "Bank", "Oakridge Savings", "Anna Miller", S::User, 1, 3,
       "BANK {Y}", {"{K}.pdf"}, {"savings", "interest"}, {}, {}, {}, kAll},
      {"Credit card statement {M} {Y}.pdf", "Bank", "First Harbor Bank", "Tom Miller", S::File, 6, 3, nullptr, {},
       {"credit card", "statement"}, {"https://firstharbor.example/online-banking"}, {}, {}, kAll},
      {"Mortgage annual statement {Y}", "Bank", "First Harbor Bank", "Miller household", S::User, 1, 2, "BANK {Y}",
       {"{K}.pdf", "Repayment schedule.csv"}, {"mortgage", "house", "interest"}, {}, {}, {}, kAll},
      {"Payslip {M} {Y}.pdf", "Work & salary", "Nortec Ltd", "Anna Miller", S::File, 6, 2, nullptr, {},
       {"salary", "payslip"}, {}, {}, {}, kAll},
      {"Pension statement {Y}", "Work & salary", "Silverline Pension Fund", "Anna Miller", S::User, 1, 2, "WORK",
       {"{K}.pdf"}, {"pension", "retirement"}, {"https://silverline-pensions.example/members"}, {}, {}, kAll},
      {"Employment contract Nortec", "Work & salary", "Nortec Ltd", "Anna Miller", S::User, 1, 2, "WORK",
       {"Contract signed.pdf", "Job description.txt"}, {"contract", "job", "Original in safe"}, {},
       {"Notice period: three months."}, {}, kFirst},
      {"School report {T}", "School", "Lakeside Primary School", "Emma Miller", S::User, 3, 3, "SCHOOL",
       {"Report.pdf", "Drawing.png"}, {"school", "report card"}, {}, {}, {}, kAll},
      {"Emma's school trip to the seaside", "School", "Lakeside Primary School", "Miller household", S::User, 1, 3,
       "SCHOOL", {"Permission letter.txt", "Packing list.txt"}, {"school", "trip"},
       {"https://lakeside-primary.example/trips"}, {},
       {{"Sign the trip permission slip", 'A', "HOME", "Pen\r\nCheque for 35.00"},
        {"Pay the trip deposit", 'B', "SCHOOL", ""}},
       kCurrent},
      {"Leo's enrolment at Hillcrest High", "School", "Hillcrest High School", "Miller household", S::User, 1, 3,
       "SCHOOL", {"Enrolment form.pdf", "Welcome e-mail.eml", "Uniform list.txt"}, {"school", "enrolment"},
       {"https://hillcrest-high.example/new-pupils"}, {},
       {{"Buy the school uniform", 'B', "HOME", "Uniform list"}}, kSecond},
      {"Crèche fees {Q}", "School", "Little Stars Crèche", "Miller household", S::User, 4, 3, "SCHOOL", {"{K}.pdf"},
       {"childcare", "fees"}, {}, {}, {}, kFirst},
      {"Football club fees {T}", "Sport & clubs", "Westfield Football Club", "Leo Miller", S::User, 3, 3, nullptr,
       {"Fees.pdf", "Match schedule.txt"}, {"football", "club"}, {"https://westfield-fc.example/juniors"}, {}, {},
       kSecond | kCurrent},
      {"Vet visit for Biscuit {M}", "Pets", "Riverside Vets", "Miller household", S::User, 2, 3, nullptr,
       {"Invoice.pdf", "Vaccination record.png"}, {"dog", "vaccination"}, {}, {"Next booster in twelve months."},
       {{"Buy worming tablets", 'C', "ONLINE", ""}}, kAll},
      {"TV licence {Y}.pdf", "Bills & utilities", "TV Licensing", "Miller household", S::File, 1, 3, nullptr, {},
       {"television", "licence"}, {}, {}, {}, kAll},
      {"Donation receipt {Q} {Y}.pdf", "Charity & gifts", "Hope Children's Charity", "Anna Miller", S::File, 4, 3,
       nullptr, {}, {"charity", "donation", "tax year"}, {}, {}, {}, kAll},
      {"Dentist invoice {M}", "Health", "Smile Dental Care", "Emma Miller", S::User, 2, 2, "HEALTH",
       {"Invoice.pdf"}, {"dentist", "teeth"}, {},
       {}, {{"Claim the dentist refund", 'B', "ONLINE", "Invoice"}}, kAll},
      {"Blood test results", "Health", "Dr. O'Neill's Practice", "Anna Miller", S::User, 1, 1, "HEALTH",
       {"Results.pdf", "Questions for the doctor.txt"}, {"doctor", "laboratory"}, {},
       {"Fasting required next time."}, {{"Book a follow-up appointment", 'B', "DOCTOR", "Results"}},
       kSecond | kCurrent},
      {"GP consultation {M}", "Health", "Dr. O'Neill's Practice", "Leo Miller", S::User, 2, 2, "HEALTH",
       {"Prescription.pdf"}, {"doctor", "prescription"}, {}, {}, {}, kAll},
      {"Hospital discharge letter", "Health", "St. Mary's Hospital", "Tom Miller", S::User, 1, 1, "HEALTH",
       {"Discharge letter.pdf", "Medication plan.txt"}, {"hospital", "knee surgery"}, {},
       {"Physiotherapy twice a week for six weeks.", "Follow-up visit after three months."}, {}, kSecond},
      {"Summer holiday Portugal", "Travel", "Sunway Travel", "Miller household", S::Folder, 1, 3, nullptr,
       {"Booking confirmation.pdf", "Itinerary.txt", "Tickets/Boarding pass Tom.pdf",
        "Tickets/Boarding pass Anna.pdf", "Photos/IMG_2041.png", "Photos/IMG_2042.png", "Photos/IMG_2057.png",
        "Thumbs.db"},
       {"holiday", "Lisbon", "flights"}, {"https://sunwaytravel.example/bookings/PT-7781"}, {}, {}, kFirst},
      {"Summer holiday Scotland", "Travel", "Sunway Travel", "Miller household", S::Folder, 1, 3, nullptr,
       {"Cottage booking.pdf", "Ferry tickets.pdf", "Route.txt", "Photos/IMG_3310.png", "Photos/IMG_3318.png"},
       {"holiday", "Highlands", "ferry"}, {"https://sunwaytravel.example/bookings/SC-1204"}, {}, {}, kSecond},
      {"Summer holiday Croatia", "Travel", "Sunway Travel", "Miller household", S::Folder, 1, 3, nullptr,
       {"Booking confirmation.pdf", "Insurance certificate.pdf", "Tickets/Flight tickets.pdf", "Photos/",
        "Packing list.txt"},
       {"holiday", "Split", "flights"},
       {"https://sunwaytravel.example/bookings/HR-5530", "https://bluebird-air.example/manage-booking"}, {},
       {{"Renew Emma's passport", 'A', "TOWN HALL", "Two photos\r\nOld passport\r\nBirth certificate"},
        {"Buy travel adapters", 'D', "HOME", ""}},
       kCurrent},
      {"Flight booking {M} {Y}.pdf", "Travel", "Bluebird Airlines", "Tom Miller", S::File, 1, 3, nullptr, {},
       {"flight", "business trip"}, {}, {}, {}, kAll},
      {"Washing machine receipt and warranty", "Purchases & warranties", "Homeware Store", "Miller household",
       S::User, 1, 3, "HOUSE", {"Receipt.png", "Warranty card.pdf", "Manual.pdf"}, {"appliance", "Warranty"}, {},
       {}, {{"Register the warranty online", 'D', "ONLINE", "Serial number"}}, kFirst},
      {"Laptop purchase", "Purchases & warranties", "TechWorld", "Leo Miller", S::User, 1, 3, nullptr,
       {"Invoice.pdf", "Order confirmation.eml"}, {"computer", "Warranty"}, {"https://techworld.example/orders"}, {},
       {}, kCurrent},
      {"Shop receipts {M}", "Purchases & warranties", "Homeware Store", "Miller household", S::Folder, 4, 3, nullptr,
       {"Receipt 1.png", "Receipt 2.png", "Receipt 3.png"}, {"receipts", "To scan"}, {}, {}, {}, kAll},
      {"Kitchen renovation", "House", "Oak & Stone Builders", "Miller household", S::Folder, 1, 3, "HOUSE",
       {"Quotes/Quote Oak & Stone.pdf", "Quotes/Quote Brickworks.pdf", "Invoices/50% deposit invoice.pdf",
        "Invoices/Final invoice.pdf", "Photos/Before.png", "Photos/After.png", "Plans/", "Notes.txt"},
       {"kitchen", "builder", "renovation"}, {"https://oakandstone.example/projects/miller"},
       {"Work from March to May.", "Guarantee on the worktop: ten years."},
       {{"Pay the final builder invoice", 'A', "BANK", "Final invoice"}}, kSecond},
      {"Boiler repair {M}", "House", "Hartley Plumbing", "Miller household", S::User, 1, 3, "HOUSE",
       {"Invoice.pdf", "Boiler photo.png"}, {"heating", "plumber"}, {}, {}, {}, kSecond | kCurrent},
      {"Gym membership contract", "Contracts", "FitLife Gym", "Anna Miller", S::User, 1, 3, nullptr,
       {"Contract.pdf"}, {"gym", "membership"}, {"https://fitlife.example/members"}, {},
       {{"Cancel the gym membership", 'B', "ONLINE", "Membership number"}}, kFirst},
      {"Mobile phone contract", "Contracts", "Harbor Telecom", "Tom Miller", S::User, 1, 3, nullptr,
       {"Contract.pdf", "Price list.pdf"}, {"mobile", "contract"}, {}, {}, {}, kSecond},
      {"Energy supplier contract {Y}", "Contracts", "City Power & Light", "Miller household", S::User, 1, 3,
       "HOUSEHOLD {Y}", {"{K}.pdf", "Tariff comparison.csv"}, {"energy", "tariff"},
       {"https://citypower.example/tariffs"}, {}, {{"Compare energy tariffs", 'C', "ONLINE", ""}}, kCurrent},
      {"Solicitor letter about the boundary wall", "Legal", "Carter Law Firm", "Miller household", S::User, 1, 1,
       "SAFE", {"Letter.pdf", "Boundary plan.png"}, {"neighbour", "boundary", "Original in safe"}, {},
       {"Keep every letter from the neighbour in this subject."},
       {{"Reply to the solicitor", 'A', "HOME", "Boundary plan"}}, kSecond},
  };
  // Uniqueness is checked per volume, so kinds without a period placeholder, such as Blood test
  // results, may appear in several volumes. In 2023, Gas bill {M} with count 6 falls on odd months
  // or even months depending on the offset, and Water bill {Q} gives Q1 to Q4 in March, June,
  // September and December. Income tax return {P} becomes Income tax return 2022, and its
  // Payslips/ entry creates a sub-folder.
  return list;
}

// Fields are keywords, category, author, addressee, year, level, box and one optional extra
// keyword. planPapers numbers their folios before any volume is planned, so the four SAFE papers
// take folios 1 to 4, and the solicitor letter planned later in that box gets 5.
const std::vector<PaperTemplate>& samplePapers() {
  static const std::vector<PaperTemplate> list = {
      {"Birth certificates", "Family papers", "Registry Office", "Miller household", 2012, 1, "SAFE", "Original in safe"},
      {"Marriage certificate", "Family papers", "Registry Office", "Miller household", 2009, 1, "SAFE", "Original in safe"},
      {"House purchase deed", "Legal", "Blake & Co Notaries", "Miller household", 2015, 1, "SAFE", "Original in safe"},
      {"Wills", "Legal", "Carter Law Firm", "Miller household", 2018, 1, "SAFE", nullptr},
      {"Expired passports", "Family papers", "Registry Office", "Miller household", 2019, 2, "FAMILY PAPERS", nullptr},
      {"Vaccination booklets", "Health", "Dr. O'Neill's Practice", "Miller household", 2016, 2, "FAMILY PAPERS", nullptr},
      {"Car purchase invoice", "Car", "Greenfield Motors", "Tom Miller", 2021, 3, "CAR", "Warranty"},
  };
  // Each year is the paper's own and may be earlier than any volume. Their insert dates come from
  // planPapers, not from this year.
  return list;
}

// Ten pools of words for generated text. fileContent draws CSV descriptions from the topics member
// using rng_.below over that member's size, so the pool may grow or shrink without other changes.
// The extension pool lists .pdf four times among its thirteen entries.
const WordPools& wordPools() {
  static const WordPools pools = {
      {"Invoice", "Bill", "Receipt", "Statement", "Contract", "Letter", "Policy", "Report", "Certificate", "Quote",
       "Payslip", "Tax return", "Notice", "Reminder", "Warranty", "Manual", "Booking", "Ticket", "Prescription",
       "Results", "Application", "Agreement", "Estimate", "Order", "Confirmation", "Renewal", "Claim", "Form",
       "Permit", "Licence", "Schedule", "Summary", "Survey", "Valuation", "Deed", "Minutes", "Newsletter",
       "Membership", "Subscription", "Registration"},
      {"electricity", "gas", "water", "mobile phone", "broadband", "council tax", "income tax", "car insurance",
       "home insurance", "health insurance", "travel insurance", "car service", "tyres", "mortgage", "rent",
       "savings account", "current account", "credit card", "pension", "school trip", "school fees", "nursery",
       "dentist", "optician", "GP visit", "hospital", "pharmacy", "physiotherapy", "vet", "dog insurance", "garden",
       "boiler", "roof", "windows", "kitchen", "bathroom", "flooring", "furniture", "washing machine", "fridge",
       "laptop", "printer", "television", "bicycle", "holiday", "flights", "hotel", "train", "ferry", "passport",
       "driving licence", "birth certificate", "wedding", "birthday party", "gym", "swimming lessons",
       "piano lessons", "football club", "charity donation", "trade union", "employer", "bonus", "overtime",
       "childcare", "child benefit", "parking", "speeding fine", "removal", "storage unit", "solar panels",
       "heat pump", "burglar alarm", "locksmith", "plumber", "electrician", "painter", "chimney sweep",
       "lawn mower", "car loan", "road tax"},
      {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
       "November", "December", "Q1", "Q2", "Q3", "Q4", "annual", "first reminder", "final", "copy", "signed", "draft",
       "updated", "monthly", "refund", "second page", "original", "duplicate"},
      {"paid", "to pay", "direct debit", "urgent", "original", "scanned", "copy sent", "reference kept",
       "claim open", "refund expected", "account 4471-2209", "policy 88-4410", "contract number 5521",
       "customer number 30917", "guarantee", "deductible", "tax year", "renewal due", "cancelled",
       "price increase", "online only", "sent by post", "signed copy", "keep ten years"},
      {"Scans", "Photos", "Invoices", "Letters", "Receipts", "Tickets", "Quotes", "Plans", "Correspondence", "Old",
       "Attachments", "Signed"},
      {".pdf", ".pdf", ".pdf", ".pdf", ".jpg", ".jpg", ".png", ".docx", ".xlsx", ".txt", ".odt", ".eml", ".csv"},
      {"Paid by direct debit.", "Original kept in the box.", "Copy sent to the insurer.",
       "Ask about the price increase.", "Keep until the warranty ends.", "Reference number on page two.",
       "Call back after the holidays.", "Second reminder received.", "Refund arrived in the account.",
       "Scanned at 300 dpi."},
      {"Pay the invoice", "Call the insurer", "Send the signed copy", "File the original", "Book an appointment",
       "Ask for a refund", "Compare offers", "Cancel the contract", "Renew online", "Scan the documents",
       "Check the amount", "Post the form", "Collect the certificate", "Reply to the letter", "Update the address"},
      {"Northside", "Harbor", "City", "Evergreen", "Greenfield", "Lakeside", "Hillcrest", "Oakridge", "Silverline",
       "Bluebird", "Brightline", "Sunway", "Riverside", "Maple", "Kingsway", "Westfield", "Eastgate", "Redwood",
       "Stonebridge", "Fairview", "Highland", "Meadow", "Crown", "Summit", "Beacon"},
      {"Bank", "Insurance", "Telecom", "Water", "Energy", "Motors", "Garage", "School", "Clinic", "Dental Care",
       "Travel", "Builders", "Plumbing", "Council", "Savings", "Pension Fund", "Estate Agents", "Pharmacy"},
  };
  return pools;
}

}  // namespace qvo::sample
