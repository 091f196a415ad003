#include "App/HelpContent.h"

#include "Model/Text.h"

namespace {

using Blocks = QList<HelpBlock>;

HelpSection section(const QString& heading, Blocks blocks)
{
    return { QUuid::createUuid(), heading, std::move(blocks) };
}

HelpSection untitled(Blocks blocks)
{
    return { QUuid::createUuid(), std::nullopt, std::move(blocks) };
}

HelpBlock text(const QString& t) { return HelpBlock::text(t); }
HelpBlock note(const QString& t) { return HelpBlock::note(t); }
HelpBlock bullets(const QStringList& items) { return HelpBlock::bullets(items); }
HelpBlock steps(const QStringList& items) { return HelpBlock::steps(items); }

HelpTopic gettingStarted()
{
    return { "start", "Getting started", "sparkles", "Make a project, add work, and read your first forecast.",
        {
            section("What Vendrimo is",
                {
                    text("Vendrimo keeps your projects on a board and tells you when the work will be done. Its "
                         "forecasts come from the pace at which your team really finishes tickets, not from "
                         "estimates: nobody has to guess hours or points."),
                    text("It is made for one person. Everything you enter stays on this computer; there is no "
                         "account, nothing is shared online and nothing is sent anywhere unless you send it."),
                }),
            section("Your first five minutes",
                {
                    steps({
                        "Make a project with the **+** button above the project list. The optional ticket prefix "
                        "is used in ticket references, so a prefix of `WEB` gives tickets such as `WEB-12`.",
                        "Type a few tickets into the **Backlog** column.",
                        "Drag cards to **In Progress** when work starts and to **Done** when it is finished.",
                        "Open the **Forecast** tab and press **Run forecast** to see when the rest will be done.",
                        "Add your client and your internal recipient under **Project setup…** so that reports "
                        "know who they are for.",
                        "Or load the demo project first and look around: it comes with history, epics and "
                        "forecasts already in place.",
                    }),
                }),
            section("The toolbar",
                {
                    bullets({
                        "**View** control: Board, List, Calendar, Roadmap, Epics, Iterations, Forecast, Flow and "
                        "Archived.",
                        "**People**: the names you assign tickets to, shared by all projects.",
                        "**Import**: bring in tickets and their history from a CSV or Excel file.",
                        "**Export tickets**: save every ticket of the project as Excel or CSV.",
                        "**Project setup…**: the client and the internal recipient of the reports.",
                        "**Dev packs**: the weekly pack of tickets and files for each developer.",
                        "**Reports**: PDF reports to save or send by e-mail.",
                    }),
                    text("Your name, business and logo for the reports live in **Settings** (Ctrl+,) and apply "
                         "to every project."),
                }),
            section("The idea in one paragraph",
                {
                    text("Finished work is the evidence. Vendrimo counts how many tickets were finished in each "
                         "of the last weeks and replays those weekly counts thousands of times in random order "
                         "until the remaining work is done. The answer is not one date but a range of dates, "
                         "each with the confidence that the work will be done by then."),
                }),
            section("Keyboard shortcuts",
                {
                    bullets({
                        "**Ctrl+1** to **Ctrl+9** switch between the nine views of a project.",
                        "**Ctrl+F** puts the cursor in the search box.",
                        "**Ctrl+,** opens Settings and **Ctrl+?** opens this help.",
                    }),
                }),
            section("Window size",
                {
                    text("The main window opens filling the usable area of your screen. You can resize and move "
                         "it like any other window, and your desktop's full-screen command shows it full "
                         "screen."),
                }),
        } };
}

HelpTopic board()
{
    return { "board", "The board", "rectangle.3.group",
        "Columns, cards, limits and how moving a card records your history.",
        {
            section("Columns and cards",
                {
                    text("A new project starts with five columns: **Backlog**, **To Do**, **In Progress**, "
                         "**Review** and **Done**. Each column has a type, Backlog, In Progress or Done, and the "
                         "type, not the name, decides what moving a card into it means."),
                    bullets({
                        "Add a ticket by typing its title at the bottom of a column.",
                        "Click a card to open it and see or edit everything on the ticket.",
                        "Drag a card to another column, or to another place in the same column to change its "
                        "order.",
                        "**Add column** at the end of the board adds a column of the type you choose; the type "
                        "cannot be changed later. Rename a column or give it a WIP limit from its header.",
                    }),
                }),
            section("What moving a card records",
                {
                    bullets({
                        "The first move into an **In Progress** column sets the ticket's started date. It is "
                        "never cleared afterwards.",
                        "The first move into a **Done** column sets the finished date. A card that skipped In "
                        "Progress gets a started date equal to its finished date.",
                        "Moving a card out of Done clears its finished date.",
                        "Moving a card within a column records nothing.",
                    }),
                    note("These dates feed the forecast and the flow metrics, so move cards when the work really "
                         "starts and really finishes."),
                }),
            section("Work in progress limits",
                {
                    text("A column with a WIP limit shows its number of cards against the limit in its header, "
                         "for example 4 / 3. Going over the limit only warns you: the card still moves."),
                }),
            section("Columns you cannot remove",
                {
                    bullets({
                        "A column that still holds tickets, archived ones included: move them out first.",
                        "The last Backlog column and the last Done column of a project.",
                    }),
                }),
        } };
}

HelpTopic tickets()
{
    return { "tickets", "Tickets", "ticket", "Everything you can record on a ticket, and what archive and delete do.",
        {
            section("Details",
                {
                    bullets({
                        "**Title** and **Description**: what the work is.",
                        "**Column** and **Priority**: Low, Medium, High or Urgent.",
                        "**Assignee**: one person from the People list.",
                        "**Epic**: the larger goal the ticket belongs to.",
                        "**Due date** and **Tags**: tags are free words for filtering.",
                        "**Blocked**: a flag for work that is waiting on something outside the board.",
                    }),
                }),
            section("Checklist",
                {
                    text("A checklist holds small steps that you tick off as you go. It does not change the "
                         "forecast: a ticket counts as one piece of work, however many steps it has."),
                }),
            section("Links and blocking",
                {
                    bullets({
                        "**Blocked by** links say that a ticket cannot finish before another one.",
                        "**Related** links connect tickets that belong together and show on both tickets.",
                        "A ticket counts as blocked when its Blocked flag is set or when a ticket it is blocked "
                        "by is still open.",
                        "A link that would make tickets wait for each other in a loop is refused, and so is a "
                        "second link of the same kind between the same two tickets.",
                    }),
                }),
            section("Files",
                {
                    text("**Add file…** links a file on this computer to the ticket. The file stays where it is; "
                         "the ticket keeps a reference to it, and **Open** opens it with its usual program. If "
                         "the file has been moved or deleted, the ticket says so."),
                }),
            section("Flow, history and comments",
                {
                    bullets({
                        "**Flow** shows when work started and finished and the cycle time between them.",
                        "**History** lists every move between columns with its date.",
                        "**Comments** are dated notes, newest first.",
                    }),
                }),
            section("Archive or delete?",
                {
                    bullets({
                        "**Archive** takes a ticket off the board but keeps its record: a finished ticket still "
                        "counts in the throughput. Archived tickets come back from the **Archived** tab.",
                        "**Delete ticket…** removes the ticket and its history for good.",
                    }),
                    note("Archive work that was dropped rather than finished early by moving it to Done, so "
                         "that the throughput stays honest."),
                }),
        } };
}

HelpTopic views()
{
    return { "views", "Board, List, Calendar and filters", "list.bullet.rectangle",
        "Five ways to look at the same work, and how to find a ticket fast.",
        {
            section("Switching views",
                {
                    text("The view control in the toolbar switches between the nine views of the same project: "
                         "Board, List, Calendar, Roadmap, Epics, Iterations, Forecast, Flow and Archived "
                         "(**Ctrl+1** to **Ctrl+9**)."),
                }),
            section("List",
                {
                    text("**List** shows the tickets as a table that you can sort by clicking a column header. "
                         "Double-click a row to open the ticket; the **Archived** toggle adds archived tickets "
                         "to the list."),
                }),
            section("Calendar",
                {
                    bullets({
                        "The month grid shows tickets on their due dates and epics on their start and due "
                        "dates.",
                        "A day shows its first three items and \"+n more\" when there are more.",
                        "The arrows go to the previous and next month, and **Today** comes back to this "
                        "month.",
                    }),
                }),
            section("Search and filters",
                {
                    text("The filter bar above the Board, List, Calendar and Archived views narrows what you "
                         "see."),
                    bullets({
                        "Type words into the search box: a ticket is shown when every word appears in its "
                        "title, description, reference, epic, assignee, tags, comments or checklist. Capitals "
                        "and accents make no difference.",
                        "The filter menus narrow the tickets to one epic, priority, iteration or tag.",
                        "**Assignee** chooses anyone, unassigned tickets or one person; **Status** chooses not "
                        "started, in progress or done.",
                        "**Blocked** shows only the tickets that are blocked.",
                        "**Clear filters** resets every filter and the search.",
                    }),
                }),
        } };
}

HelpTopic epicsAndRoadmap()
{
    return { "epics", "Epics and the roadmap", "flag.2.crossed",
        "Group tickets into goals with dates, and see them on a timeline.",
        {
            section("Epics",
                {
                    text("An epic is a larger goal made of tickets. In the **Epics** view you can give it a "
                         "name, a description, a colour, a start date and a due date."),
                    bullets({
                        "Each epic shows how many of its tickets are done, in progress and still to do.",
                        "An epic is late when its due date has passed and it still has open tickets.",
                        "Cards on the board carry a bar in the colour of their epic.",
                    }),
                }),
            section("When will an epic be done?",
                {
                    text("The epic forecast runs the same simulation for the epic's open tickets only. Choose "
                         "the share of the team's capacity that goes to the epic, all of it, 75%, 50% or 25%, "
                         "and the forecast scales the weekly throughput to match."),
                }),
            section("Roadmap",
                {
                    text("The **Roadmap** shows every epic as a bar on a timeline."),
                    bullets({
                        "A bar runs from the epic's start date to its due date.",
                        "Zoom by weeks, months or quarters.",
                        "A line marks today; an epic without a start date is drawn as a dashed bar.",
                        "Click a bar to open the epic.",
                    }),
                    note("Use milestones for dates that are not tied to one epic, such as a launch or a "
                         "review."),
                }),
            section("Waterfall planning: waits for, forecast and critical path",
                {
                    text("When one epic cannot start before another is finished, say that it **waits for** "
                         "it. The roadmap then draws an arrow from one to the other."),
                    bullets({
                        "An arrow turns orange and dashed when the planned dates overlap: the later epic is "
                        "planned to start before the one it waits for is due. A loop of epics waiting for "
                        "each other is refused.",
                        "The forecast band runs from the 50% to the 85% date of each open epic; it turns red "
                        "when the 85% date is after the epic's due date.",
                        "The simulation respects the dependencies: an epic's work starts only when the epics "
                        "it waits for are finished.",
                        "The longest chain of waiting epics is the critical path; its end is the forecast "
                        "end of the project.",
                        "An epic with a planned start date does not start its work before that date.",
                    }),
                    note("Each epic is forecast as if the whole team worked on it alone, so epics that run at "
                         "the same time will in practice take longer than their bands show."),
                }),
            section("Milestones",
                {
                    text("A milestone is a named date, optionally tied to an epic, with a note and a reached "
                         "flag. It shows as a diamond on the roadmap."),
                    text("For a milestone tied to an epic, the roadmap shows the chance that the epic is done "
                         "by the milestone's date: green from 85%, orange from 50%, red below. Deleting an epic "
                         "keeps its milestones."),
                }),
        } };
}

HelpTopic iterations()
{
    return { "iterations", "Iterations", "calendar.badge.clock",
        "Time boxes such as two-week sprints, with a check on whether the open tickets will finish in time.",
        {
            section("What an iteration is",
                {
                    text("An iteration is a named period, such as a two-week sprint, that holds a number of "
                         "tickets. There are no story points: every ticket counts as one. A ticket belongs to "
                         "at most one iteration."),
                }),
            section("Planning",
                {
                    steps({
                        "Create an iteration with its name and its first and last day.",
                        "Add the tickets you plan to finish in it.",
                        "Start it: the number of tickets it holds becomes its committed count. Only one "
                        "iteration of a project is active at a time.",
                    }),
                    note("You can still add and remove tickets while an iteration runs; the committed count "
                         "stays as it was at the start."),
                }),
            section("Will it finish in time?",
                {
                    text("For the active iteration Vendrimo simulates the chance that every open ticket in it "
                         "is done by its last day."),
                    bullets({
                        "**On track** at 85% or more, **At risk** from 50 to 84%, **Unlikely** under 50%.",
                        "It also shows how many tickets will be done at 50, 70, 85 and 95% confidence.",
                        "The check updates by itself when tickets move or the iteration changes.",
                    }),
                }),
            section("Closing",
                {
                    text("**Close iteration…** ends it and asks where its open tickets go: back to the "
                         "backlog or into another iteration."),
                    text("The velocity is the average number of tickets finished in the last six closed "
                         "iterations."),
                }),
            section("Sprints, dev packs and the archive",
                {
                    bullets({
                        "Archived tickets stay in their iteration but are not counted as open work.",
                        "Deleting an iteration keeps its tickets; they simply belong to no iteration.",
                        "The **This week** flag of the development packs is separate from iterations.",
                    }),
                }),
        } };
}

HelpTopic people()
{
    return { "people", "People and assignees", "person.2", "A simple list of names to assign tickets to.",
        {
            untitled({
                text("The **People** window keeps the names of the people you assign tickets to. They are "
                     "names only, with no logins, and a ticket has at most one assignee."),
                bullets({
                    "People are shared by all projects, and no two people can have the same name.",
                    "Removing a person leaves their tickets unassigned.",
                    "The filter bar can show the tickets of one person, or the unassigned ones.",
                }),
            }),
            section("Email and telephone",
                {
                    text("Each person can have an e-mail address and a telephone number. Both are saved when "
                         "you leave the field. The address must look like an e-mail address; development "
                         "packs are sent to it."),
                }),
        } };
}

HelpTopic forecasting()
{
    return { "forecast", "Forecasting", "chart.bar.xaxis",
        "How Vendrimo turns your history into dates, and how to read them.",
        {
            section("How it works",
                {
                    text("Vendrimo takes the number of tickets finished in each of the last 12 weeks and runs "
                         "10,000 simulations of the future, each drawing weeks from that history at random "
                         "until the remaining work is done."),
                    bullets({
                        "Remaining work is every ticket that is not archived and not in a Done column.",
                        "A week is 7 days counted in UTC and ending today.",
                        "The same history and backlog always give the same result.",
                        "Every ticket counts as one, large or small.",
                    }),
                }),
            section("Reading the answer",
                {
                    text("A percentage date says how many of the simulations were finished by that day."),
                    bullets({
                        "**P50**: as likely to be late as early. Not a date to promise.",
                        "**P70**: more likely than not.",
                        "**P85**: a sensible date to commit to.",
                        "**P95**: nearly certain, for work that must not slip.",
                    }),
                    text("The curve shows the share of simulations finished by each week; dashed lines mark "
                         "the four dates."),
                }),
            section("When will it be done?",
                {
                    steps({
                        "Choose **When will it be done?** as the mode.",
                        "Press **Run forecast** (Ctrl+Return).",
                        "Read the dates, and switch between the curve and the bars, which are coloured by "
                        "band.",
                    }),
                }),
            section("How many by a date?",
                {
                    text("Pick a target date to see how many tickets will be done by then: \"at least N\" at "
                         "each of the four levels, and the chance that all of the remaining work is done. Only "
                         "whole weeks up to the date count."),
                }),
            section("Commitment date",
                {
                    text("Enter the date you promised and Vendrimo shows the chance of meeting it: green at 85% "
                         "or more, orange at 50% or more, red below."),
                }),
            section("What if?",
                {
                    text("Change the throughput by a percentage, for example +20 for a new team member or -30 "
                         "for a holiday month, and run again. Nothing is saved unless you log the forecast."),
                }),
            section("Compare scenarios",
                {
                    text("**Compare scenarios…** shows today's forecast beside up to three what-ifs, so that "
                         "you can see what a change in pace or scope does to the dates."),
                }),
            section("Forecast accuracy",
                {
                    text("Once the work a logged forecast covered is finished, Vendrimo checks how often the "
                         "forecasts were met at each level. A well-calibrated P85 is met about 85 times in "
                         "100."),
                }),
            section("Cold start: the first weeks",
                {
                    text("A new project has no history yet. For the weeks before it started, Vendrimo uses 5 "
                         "tickets a week by default, or your own estimate, drawn once and then replaced week "
                         "by week by what your team really finishes."),
                    note("If the work already has a history elsewhere, import it with its dates instead: the "
                         "forecast is then based on real weeks from the start."),
                }),
            section("Forecast log",
                {
                    text("**Log this forecast** keeps the forecast with its inputs and results. The log lists "
                         "forecasts newest first, and you can delete entries you do not need."),
                }),
            section("Good to know",
                {
                    bullets({
                        "The forecast assumes that the future looks like the recent past.",
                        "Adding tickets moves the dates: the forecast covers the backlog as it is now.",
                        "Split very large tickets: a ticket counts as one however big it is.",
                        "An inconclusive forecast means that some simulations did not finish within ten "
                        "years, usually because too few tickets were finished recently.",
                    }),
                }),
        } };
}

HelpTopic flowMetrics()
{
    return { "flow", "Flow metrics", "waveform.path.ecg", "Throughput, cycle time, work item age and cumulative flow.",
        {
            untitled({
                text("The **Flow** tab shows how work moves through the board over the last 8, 12 or 26 "
                     "weeks. Archived tickets are left out."),
            }),
            section("The four charts",
                {
                    bullets({
                        "**Throughput**: the tickets finished in each week.",
                        "**Cycle time**: the days from start to finish of each finished ticket, with its "
                        "percentiles.",
                        "**Work item age**: how long each ticket in progress has been going; orange when it "
                        "nears the P85 cycle time and red past it.",
                        "**Cumulative flow**: how many tickets were in each kind of column on each day.",
                    }),
                }),
        } };
}

HelpTopic report()
{
    return { "report", "Reports", "doc.richtext",
        "Eight reports as PDF, four for your client and four for you, plus the full three-page summary.",
        {
            section("Making a report",
                {
                    steps({
                        "Open **Reports** from the toolbar.",
                        "Choose a client report or an internal report.",
                        "For **Completed this period**, choose the first and last day of the period.",
                        "Save the PDF, or e-mail it with **Email to client…** or **Email to internal…**.",
                    }),
                    note("A forecast report runs a fresh forecast first, so it always shows today's dates."),
                }),
            section("Project setup: client and internal",
                {
                    text("Under **Project setup…** each project keeps two recipients: the client and an "
                         "internal recipient, each with a name, a company and an e-mail address."),
                    bullets({
                        "Client reports are headed with the client's name and are addressed to the client.",
                        "Internal reports are marked **Internal use only** and are addressed to the internal "
                        "recipient.",
                    }),
                    note("Internal reports never carry the client's name or address, so they cannot reach the "
                         "client by mistake."),
                }),
            section("Your logo and name",
                {
                    text("Your name, your business, a contact line and a logo are set once in **Settings** "
                         "(Ctrl+,) or with **Branding…** in the Reports window, and appear in the footer of "
                         "every report."),
                    text("Every report's footer also says \"Created with Vendrimo\"."),
                }),
            section("Reports for the client",
                {
                    bullets({
                        "**Delivery forecast**: the dates at each confidence level, on one page.",
                        "**Progress by epic**: every epic with its progress and status.",
                        "**Completed this period**: the tickets finished between two dates, grouped by epic.",
                        "**Forecast history**: how the forecast dates moved over time.",
                    }),
                    note("An epic is **Complete** when every ticket is done and **Late** when its due day has "
                         "passed. It is **At risk** when one of its tickets is blocked, or when its share of "
                         "finished tickets lags more than 15 points behind the share of its time that has "
                         "passed; otherwise it is **On track**, or **No date** without a due date."),
                }),
            section("Internal reports",
                {
                    bullets({
                        "**Risks and blockers**: blocked, overdue and ageing tickets, late epics and WIP "
                        "limits that are exceeded.",
                        "**Forecast accuracy**: how the logged forecasts turned out.",
                        "**Workload by person**: open and recently finished tickets per person.",
                        "**Flow health**: the throughput trend, cycle times and notes on the flow.",
                        "**Full project report**: the three-page summary of everything above.",
                    }),
                    note("A when-forecast counts as met at a level when the work it covered was finished by "
                         "that level's date."),
                }),
            section("Weekly pack",
                {
                    text("**Weekly pack…** builds two PDFs at once: the client pack and the internal pack, to "
                         "save to a folder or send."),
                }),
            section("Good to know",
                {
                    bullets({
                        "Long lists are shortened to fit the page, with an \"and N more\" line at the end.",
                        "Dates on reports use your calendar and time zone.",
                        "When no mail program can take the message, save the PDF and attach it yourself.",
                    }),
                }),
        } };
}

HelpTopic devPacks()
{
    return { "devpacks", "Development packs", "paperplane",
        "Send each developer their tickets for the week, with the files attached.",
        {
            section("What it is",
                {
                    text("A development pack is a PDF and a zip file for one developer and one week: the "
                         "tickets flagged for this week with their details, and the files linked to them. It "
                         "is meant for remote developers who do not use Vendrimo themselves, and it is sent "
                         "from your own mail program."),
                }),
            section("Sending a pack",
                {
                    steps({
                        "Give each developer an e-mail address under **People**.",
                        "Flag the tickets for this week with **This week** and assign them.",
                        "Open **Dev packs** from the toolbar.",
                        "Press **Email pack…** beside a developer, or **Save all to a folder…**.",
                        "When the work starts, move the tickets to In Progress or clear their flags.",
                    }),
                }),
            section("What is in a pack",
                {
                    bullets({
                        "The PDF: every ticket written out in full, with its description, checklist, links "
                        "and due date.",
                        "The zip: the files linked to those tickets, in one folder per ticket.",
                        "**Include the comments on each ticket** adds the comments to the PDF.",
                        "Never included: other people's tickets, tickets that are not flagged, and tickets "
                        "that are archived or already done.",
                    }),
                }),
            section("When something is missing",
                {
                    bullets({
                        "Flagged tickets without an assignee are listed apart and go into no pack.",
                        "A person without a valid e-mail address can get a pack saved, but not e-mailed.",
                        "Files that cannot be found are left out and named in the pack.",
                        "Mail servers often refuse messages larger than 20 to 25 MB; save large packs and "
                        "share them another way.",
                    }),
                }),
            section("When a ticket comes back",
                {
                    text("The developer replies by e-mail. Move the ticket to **Review** by hand when the "
                         "work comes back."),
                    note("Files are copied into the zip when the pack is built; later changes to them are not "
                         "in a pack that was already sent."),
                }),
        } };
}

HelpTopic csv()
{
    return { "csv", "Import and export", "square.and.arrow.down",
        "Bring in tickets and history from a spreadsheet, and take tickets out as Excel or CSV.",
        {
            section("Import",
                {
                    steps({
                        "Press **Import** in the toolbar and choose a CSV or Excel file.",
                        "Check the preview and the list of problems: errors skip a row, warnings only "
                        "explain what was adjusted.",
                        "Press **Import** to add the tickets to the project.",
                    }),
                    text("The dates in the file are replayed as if the cards had been moved across the "
                         "board, so imported work counts in the forecast at once. When tickets are older than "
                         "the project, the project's start can move back to the oldest one."),
                }),
            section("The template",
                {
                    text("**Save a template…** gives you a file to fill in: an Excel workbook with three "
                         "sheets, *Tickets*, *Guide* and *Lists*, or a CSV file with the header and one "
                         "example line."),
                    steps({
                        "Save the Excel template and open it in LibreOffice Calc or Excel.",
                        "Fill in the *Tickets* sheet, one ticket per row; the drop-down lists come from the "
                        "*Lists* sheet.",
                        "Read the *Guide* sheet when a column is unclear.",
                        "Save the workbook and import it.",
                    }),
                    note("In LibreOffice Calc or Excel keep dates as text in the formats below. The template "
                         "is already set up that way. To import CSV, export only the *Tickets* sheet."),
                }),
            section("Columns",
                {
                    text("Only `title` is required. Column names may be written in any case, in any order, "
                         "with spaces or hyphens in place of underscores; unknown columns are ignored."),
                    bullets({
                        "`title` (also `summary`): the ticket title. A row without one is skipped.",
                        "`description` (also `details`): longer notes; line breaks are allowed.",
                        "`column` (also `status`, `list`): a column name of the project. Empty means the "
                        "first Backlog column; a name that does not exist skips the row.",
                        "`priority`: Low, Medium, High or Urgent; also lowest, normal, med, highest and "
                        "critical. Empty means Medium.",
                        "`epic`: an epic name. A new name creates the epic.",
                        "`tags` (also `labels`): several tags separated by a vertical bar, as in "
                        "`writing|draft`.",
                        "`created_at`, `started_at`, `completed_at`, `archived_at` and `due_date` (also "
                        "`created`, `started`, `completed`, `done_at`, `archived`, `due`): dates, below.",
                        "`assignee` (also `assigned_to`, `owner`): a person's name. A new name adds the "
                        "person.",
                        "`blocked`: Yes, Y, True, 1 or X flags the ticket; empty or No leaves it unflagged.",
                    }),
                }),
            section("Dates",
                {
                    text("Dates are written in the ISO form, year first:"),
                    bullets({
                        "`2026-10-05`: a day alone means midnight UTC.",
                        "`2026-10-05T09:30:00Z`: a time in UTC.",
                        "`2026-10-05 09:30`: a space instead of the T, seconds left out; read as UTC.",
                        "`2026-10-05T09:30:00.250Z`: fractions of a second are allowed.",
                        "`2026-10-05T11:30:00+02:00`: a time with its offset from UTC.",
                    }),
                    text("Each date column tells Vendrimo something different:"),
                    bullets({
                        "`created_at`: when the ticket was made. Empty means the moment of import, or its "
                        "earliest other date.",
                        "`started_at`: when work started. Used for tickets in In Progress and Done columns.",
                        "`completed_at`: when it was finished. Used for tickets in Done columns; this is what "
                        "gives the forecast its history.",
                        "`archived_at`: when the ticket was archived. It stays in the project but leaves the "
                        "board.",
                        "`due_date`: the day it should be done by.",
                    }),
                    text("The import checks the dates against each other and against the column:"),
                    bullets({
                        "A date that cannot be read skips the row, with a message naming the column.",
                        "A finish earlier than the start skips the row.",
                        "A ticket in a Done column without `completed_at` is taken as finished when it was "
                        "created.",
                        "Dates that do not fit the column's type are ignored, with a warning.",
                        "A `created_at` later than the start or finish is moved earlier, and an "
                        "`archived_at` earlier than the last activity is moved later.",
                    }),
                    note("Spreadsheets like to turn dates into their own format. Format the date columns as "
                         "text before you type, as the template does, so that `2026-10-05` stays as it is."),
                }),
            section("Export",
                {
                    text("**Export tickets** saves every ticket of the project as an Excel workbook or as a "
                         "CSV file in the same format the import reads."),
                    note("The export carries the tickets, not their comments, checklists, links or history. "
                         "To keep everything, use **Back up everything…** instead."),
                }),
        } };
}

HelpTopic dataAndPrivacy()
{
    return { "data", "Your data and privacy", "lock.shield", "Where your projects live and how to back them up.",
        {
            untitled({
                bullets({
                    "Everything stays on this computer, in one file in `~/.local/share/Vendrimo` (under "
                    "`$XDG_DATA_HOME` when that is set). There are no accounts, no sync and no server.",
                    "Dates are stored in UTC and shown in your local time.",
                    "Linked files are references: Vendrimo does not copy them into its data.",
                    "Client and internal recipients are stored with each project; your report branding is "
                    "kept in Vendrimo's settings in `~/.config/Vendrimo`.",
                    "Vendrimo never sends e-mail itself: it opens a new message in your mail program, and you "
                    "send it.",
                    "Deleting a project is final: its tickets, epics and forecasts go with it.",
                }),
                note("Include the data folder in your regular backups, and make a Vendrimo backup before "
                     "large changes."),
            }),
            section("Back up and restore",
                {
                    text("**Back up everything…** writes every project with its tickets, epics, iterations, "
                         "milestones, forecasts and client details, and all people, to one JSON file."),
                    text("**Restore from backup…** only ever adds: a project whose name is already taken is "
                         "added with \"(restored)\" after its name, and people are matched by name. Nothing "
                         "that exists is changed."),
                    note("Back up before you delete a project: a backup is the only way to bring it back."),
                }),
        } };
}

HelpTopic troubleshooting()
{
    return { "help", "Questions and problems", "questionmark.circle", "Quick answers to common questions.",
        {
            section("Forecasting",
                {
                    bullets({
                        "\"Why is the date so far away?\" Few tickets were finished in the last 12 weeks, or "
                        "the backlog is large. Finish and move cards as work really happens, or import real "
                        "history.",
                        "\"Why did some simulations never finish?\" In too many weeks nothing was finished, so "
                        "some runs did not reach the end within ten years. The forecast is marked "
                        "inconclusive.",
                        "\"Why does my forecast move?\" Every finished or added ticket changes the history or "
                        "the backlog; a new week also moves the window of history.",
                        "\"Why whole weeks?\" The history is counted per week, so forecasts step a week at a "
                        "time.",
                    }),
                }),
            section("Reports and email",
                {
                    bullets({
                        "\"The forecast history is empty.\" Log forecasts with **Log this forecast**; the "
                        "report shows the logged ones.",
                        "\"There is nothing to compare.\" Forecast accuracy needs logged forecasts whose work "
                        "is finished or whose dates have passed.",
                        "\"No mail program opens.\" Set a default mail program on your desktop, or save the "
                        "PDF and attach it yourself.",
                        "\"The message has no recipient.\" Add the client or internal recipient under "
                        "**Project setup…**.",
                        "\"Why can't I send an internal report to my client's address?\" Internal reports go "
                        "only to the internal recipient, as a safeguard.",
                        "\"Why does it say Internal use only?\" Every internal report is marked so.",
                        "\"My logo looks small or blurry.\" Use a wide logo of at least 600 pixels on a white "
                        "or transparent background.",
                        "\"My name is missing.\" Fill in **Prepared by** or **Business** in **Settings**.",
                    }),
                }),
            section("Board and tickets",
                {
                    bullets({
                        "\"A ticket will not move.\" Archived tickets cannot be moved; restore it from the "
                        "**Archived** tab first.",
                        "\"A column cannot be deleted.\" It still holds tickets, or it is the last Backlog or "
                        "Done column.",
                        "\"What are the diamond and the dashed bar on the roadmap?\" A diamond is a milestone; "
                        "a dashed bar is an epic without a start date.",
                        "\"It says File not found.\" The linked file was moved or deleted; link it again with "
                        "**Add file…**.",
                        "\"A ticket is blocked but its flag is off.\" It is blocked by a ticket that is still "
                        "open.",
                    }),
                }),
        } };
}

HelpTopic glossary()
{
    return { "glossary", "Glossary", "textformat.abc", "The terms used in the app.",
        {
            untitled({
                bullets({
                    "**Throughput**: the number of tickets finished in a week.",
                    "**Cycle time**: the days from the start of a ticket to its finish.",
                    "**Work item age**: how long a ticket in progress has been going.",
                    "**WIP (work in progress)**: the tickets started and not finished; a WIP limit caps them "
                    "in a column.",
                    "**Cumulative flow**: a chart of how many tickets were in each kind of column over time.",
                    "**Monte Carlo simulation**: many random replays of the past, used to estimate the "
                    "future.",
                    "**P50, P70, P85, P95**: the dates by which 50, 70, 85 and 95% of the simulations were "
                    "done.",
                    "**Commitment date**: the date you promised the work by.",
                    "**Cold start**: the assumed weekly counts used before a project has its own history.",
                    "**What-if**: a forecast with the throughput changed by a percentage.",
                    "**Epic**: a larger goal made of tickets, with its own dates.",
                    "**Blocked**: flagged, or waiting on a ticket that is still open.",
                    "**Client**: the person or company the client reports are for.",
                    "**Internal recipient**: the person the internal reports are for.",
                    "**Prepared by**: your name and business, shown in the report footers.",
                    "**Epic status**: Complete, Late, At risk, On track or No date, judged from the epic's "
                    "dates and progress.",
                    "**Calibration**: how often forecasts at a level were really met.",
                    "**Changelog**: the list of work finished in a period.",
                }),
            }),
        } };
}

} // namespace

QString HelpTopic::searchText() const
{
    QStringList parts { title, summary };
    for (const HelpSection& section : sections) {
        if (section.heading)
            parts.append(*section.heading);
        for (const HelpBlock& block : section.blocks)
            parts.append(block.texts);
    }
    return Text::lowercased(parts.join(u' '));
}

namespace HelpContent {

QList<HelpTopic> build()
{
    return {
        gettingStarted(),
        board(),
        tickets(),
        views(),
        epicsAndRoadmap(),
        iterations(),
        people(),
        forecasting(),
        flowMetrics(),
        report(),
        devPacks(),
        csv(),
        dataAndPrivacy(),
        troubleshooting(),
        glossary(),
    };
}

const QList<HelpTopic>& topics()
{
    static const QList<HelpTopic> all = build();
    return all;
}

const HelpTopic* topic(const QString& id)
{
    for (const HelpTopic& t : topics()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QList<const HelpTopic*> search(const QList<HelpTopic>& topics, const QString& query)
{
    const QStringList words = Text::lowercased(query).split(u' ', Qt::SkipEmptyParts);
    QList<const HelpTopic*> found;
    for (const HelpTopic& t : topics) {
        if (words.isEmpty()) {
            found.append(&t);
            continue;
        }
        const QString haystack = t.searchText();
        const bool all = std::all_of(words.begin(), words.end(),
            [&](const QString& word) { return haystack.contains(word); });
        if (all)
            found.append(&t);
    }
    return found;
}

} // namespace HelpContent
