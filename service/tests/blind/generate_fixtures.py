#!/usr/bin/env python3
"""Writes the blind question set's datasets: nine CSV files of different domains, each with its own
column naming style, dates, decimals, categories and a few empty cells.

The generator is seeded, so running it again gives byte-identical files. Usage:
    generate_fixtures.py [--check] [output folder]   (default: the fixtures/ folder beside this script;
                                                      --check: fail when the files there differ)
"""

import csv
import datetime
import io
import pathlib
import random
import sys

FIRST_NAMES = [
    "Anna", "Bilal", "Chen", "Dara", "Emeka", "Farah", "Goran", "Hana", "Ines", "Jonas", "Kemal", "Lea",
    "Mateo", "Nadia", "Oskar", "Priya", "Quentin", "Rosa", "Sven", "Tariq", "Ulla", "Viktor", "Wen", "Yusuf",
    "Zora", "Amir", "Brigitte", "Carlos", "Dimitri", "Elif",
]
LAST_NAMES = [
    "Keller", "Okafor", "Lindqvist", "Moreau", "Rossi", "Novak", "Haddad", "Tanaka", "Silva", "Fischer",
    "Kowalski", "Byrne", "Jansen", "Petrov", "Costa", "Ahmed", "Nilsen", "Dubois", "Yilmaz", "Horvat",
]


def day_between(rng, first, last):
    span = (last - first).days
    return first + datetime.timedelta(days=rng.randint(0, span))


def money(value):
    return f"{value:.2f}"


def unique_names(rng, count):
    pairs = [(first, last) for first in FIRST_NAMES for last in LAST_NAMES]
    rng.shuffle(pairs)
    return [f"{first} {last}" for first, last in pairs[:count]]


def staff_roster(rng):
    """HR: one row per employee, snake_case with a currency unit."""
    titles = {
        "Engineering": ["Software Engineer", "Senior Engineer", "QA Engineer"],
        "Sales": ["Account Executive", "Sales Manager"],
        "Support": ["Support Specialist", "Support Lead"],
        "Finance": ["Accountant", "Financial Analyst"],
        "Marketing": ["Content Writer", "Marketing Manager"],
        "Operations": ["Office Manager", "Logistics Coordinator"],
    }
    base_salary = {"Engineering": 72000, "Sales": 58000, "Support": 44000, "Finance": 61000, "Marketing": 52000, "Operations": 47000}
    headers = ["employee_id", "full_name", "department", "job_title", "office", "hire_date", "birth_date",
               "annual_salary_eur", "weekly_hours", "performance_rating", "leave_date"]
    rows = []
    names = unique_names(rng, 120)
    for index in range(120):
        department = rng.choice(list(titles))
        hired = day_between(rng, datetime.date(2016, 1, 4), datetime.date(2025, 11, 28))
        born = day_between(rng, datetime.date(1961, 1, 1), datetime.date(2002, 12, 31))
        salary = base_salary[department] + rng.randint(-90, 260) * 50 + rng.choice([0, 0, 0, 0.5, 0.25]) * 100
        hours = rng.choice(["40", "40", "40", "37.5", "32", "20"])
        rating = "" if rng.random() < 0.12 else str(rng.choice([2, 3, 3, 3, 4, 4, 5]))
        left = ""
        if rng.random() < 0.15:
            left = min(hired + datetime.timedelta(days=rng.randint(120, 2400)), datetime.date(2025, 12, 1)).isoformat()
        rows.append([f"E{1001 + index}", names[index], department, rng.choice(titles[department]),
                     rng.choice(["Berlin", "Lisbon", "Toronto", "Austin"]), hired.isoformat(), born.isoformat(),
                     money(salary), hours, rating, left])
    return headers, rows


def warehouse_stock(rng):
    """Inventory: Title Case headers with units spelled out."""
    nouns = {
        "Fasteners": ["Hex Bolt", "Wood Screw", "Wall Anchor", "Rivet Set", "Washer Pack"],
        "Tools": ["Claw Hammer", "Torque Wrench", "Hand Saw", "Spirit Level", "Pipe Cutter"],
        "Packaging": ["Shipping Box", "Bubble Wrap Roll", "Packing Tape", "Pallet Wrap", "Foam Insert"],
        "Electrical": ["Extension Cord", "Cable Reel", "Wall Socket", "LED Panel", "Junction Box"],
        "Safety": ["Hard Hat", "Safety Goggles", "Work Gloves", "Hi-Vis Vest", "Ear Defenders"],
    }
    price_range = {"Fasteners": (0.4, 18), "Tools": (9, 140), "Packaging": (1.5, 35), "Electrical": (4, 220), "Safety": (3, 60)}
    grades = ["Standard", "Heavy Duty", "Compact", "Pro", "Eco", "XL", "Mini", "Industrial"]
    headers = ["SKU", "Item Name", "Category", "Warehouse", "Units In Stock", "Reorder Level", "Unit Price EUR",
               "Weight Kg", "Length Cm", "Supplier", "Last Restocked"]
    combos = [(category, noun, grade) for category, items in nouns.items() for noun in items for grade in grades]
    rng.shuffle(combos)
    rows = []
    for index, (category, noun, grade) in enumerate(combos[:160]):
        low, high = price_range[category]
        supplier = "" if rng.random() < 0.06 else rng.choice(["Brandt GmbH", "Nordic Supply", "Ferro Italia", "Atlas Parts", "Van Dijk BV", "Lumen Trade"])
        rows.append([f"SKU-{3000 + index * 7}", f"{grade} {noun}", category,
                     rng.choice(["Rotterdam", "Hamburg", "Antwerp", "Milan"]), str(rng.randint(0, 900)),
                     str(rng.choice([20, 50, 100, 150])), money(rng.uniform(low, high)),
                     f"{rng.uniform(0.05, 14):.2f}", f"{rng.uniform(2, 180):.1f}", supplier,
                     day_between(rng, datetime.date(2025, 1, 6), datetime.date(2025, 11, 28)).isoformat()])
    return headers, rows


def support_tickets(rng):
    """Support: snake_case with hours as the unit of the resolution time."""
    headers = ["ticket_id", "opened_on", "closed_on", "agent", "customer", "channel", "priority", "category",
               "status", "resolution_hours", "satisfaction_score"]
    customers = ["Northwind Ltd", "Bluebird Co", "Helios Energy", "Quarry & Sons", "Pinecrest Clinic", "Orbit Media",
                 "Tidewater Foods", "Granite Bank", "Maple Schools", "Vertex Labs"]
    agents = ["Anna", "Bilal", "Chen", "Dara", "Emeka", "Farah"]
    weights = [5, 3, 4, 2, 3, 3]
    rows = []
    for index in range(250):
        opened = day_between(rng, datetime.date(2024, 1, 2), datetime.date(2025, 6, 30))
        status = rng.choices(["Resolved", "Closed", "Open", "Pending"], [6, 3, 1, 1])[0]
        priority = rng.choices(["Low", "Medium", "High", "Urgent"], [4, 5, 3, 1])[0]
        hours, closed, score = "", "", ""
        if status in ("Resolved", "Closed"):
            spent = round(rng.uniform(0.3, 30) * {"Low": 1.4, "Medium": 1.0, "High": 0.7, "Urgent": 0.35}[priority], 1)
            hours = f"{max(spent, 0.2):.1f}"
            closed = (opened + datetime.timedelta(days=int(float(hours) // 24) + rng.randint(0, 1))).isoformat()
            score = "" if rng.random() < 0.25 else str(rng.choice([1, 2, 3, 4, 4, 5, 5, 5]))
        rows.append([f"T-{5001 + index}", opened.isoformat(), closed, rng.choices(agents, weights)[0], rng.choice(customers),
                     rng.choice(["Email", "Phone", "Chat", "Web form"]), priority,
                     rng.choices(["Billing", "Login", "Bug", "Feature request", "Shipping"], [3, 3, 4, 1, 2])[0],
                     status, hours, score])
    return headers, rows


def plan_subscriptions(rng):
    """Subscriptions: a client per row, fees in US dollars, short snake_case names."""
    headers = ["subscription_id", "client", "plan_tier", "country", "started_on", "cancelled_on", "monthly_fee_usd",
               "seats", "billing_cycle", "account_manager"]
    prefixes = ["Acme", "Brightline", "Cobalt", "Delta", "Evergreen", "Foxglove", "Gemini", "Harbor", "Ionic", "Juniper",
                "Keystone", "Lattice", "Meridian", "Nimbus", "Onyx", "Polaris", "Quill", "Redwood", "Summit", "Tundra"]
    suffixes = ["Analytics", "Logistics", "Studio", "Health", "Robotics", "Legal", "Retail", "Capital"]
    clients = [f"{prefix} {suffix}" for prefix in prefixes for suffix in suffixes]
    rng.shuffle(clients)
    fee_per_seat = {"Starter": 12, "Growth": 29, "Enterprise": 55}
    rows = []
    for index in range(150):
        tier = rng.choices(list(fee_per_seat), [5, 4, 2])[0]
        seats = rng.randint(1, 12) if tier == "Starter" else rng.randint(5, 60) if tier == "Growth" else rng.randint(40, 250)
        started = day_between(rng, datetime.date(2023, 1, 2), datetime.date(2025, 10, 31))
        cancelled = ""
        if rng.random() < 0.2:
            cancelled = min(started + datetime.timedelta(days=rng.randint(30, 700)), datetime.date(2025, 11, 30)).isoformat()
        cycle = rng.choice(["Monthly", "Monthly", "Annual"])
        fee = seats * fee_per_seat[tier] * (0.85 if cycle == "Annual" else 1)
        country = "" if rng.random() < 0.05 else rng.choice(["Germany", "France", "United States", "Spain", "Netherlands", "Canada"])
        rows.append([f"SUB-{701 + index}", clients[index], tier, country, started.isoformat(), cancelled, money(fee), str(seats),
                     cycle, rng.choice(["Marta Costa", "Jonas Fischer", "Priya Ahmed", "Lea Dubois"])])
    return headers, rows


def fleet_trips(rng):
    """Fleet: one row per trip, metric units in every measure's name."""
    headers = ["trip_id", "trip_date", "driver", "vehicle_plate", "origin", "destination", "distance_km",
               "duration_minutes", "fuel_litres", "fuel_cost_eur", "cargo_weight_kg", "toll_cost_eur"]
    cities = ["Paris", "Lyon", "Marseille", "Brussels", "Geneva", "Munich", "Turin", "Strasbourg"]
    drivers = ["Marek", "Sofia", "Luca", "Amelie", "Tomasz", "Ingrid", "Rafael"]
    vehicles = ["FR-214-KX", "FR-377-BD", "DE-M-4821", "BE-1-XAV-93", "FR-902-LC"]
    rows = []
    for index in range(200):
        origin, destination = rng.sample(cities, 2)
        distance = rng.uniform(60, 980)
        minutes = int(distance / rng.uniform(58, 82) * 60) + rng.randint(5, 40)
        litres = distance * rng.uniform(0.24, 0.34)
        price = rng.uniform(1.62, 1.94)
        toll = "" if rng.random() < 0.2 else money(distance * rng.uniform(0.05, 0.11))
        rows.append(["", day_between(rng, datetime.date(2024, 7, 1), datetime.date(2025, 12, 12)).isoformat(),
                     rng.choice(drivers), rng.choice(vehicles), origin, destination, f"{distance:.1f}", str(minutes),
                     f"{litres:.1f}", money(litres * price), str(rng.randint(300, 18000)), toll])
    rows.sort(key=lambda row: row[1])
    for index, row in enumerate(rows):
        row[0] = f"TR-{9001 + index}"  # numbered in date order, as a dispatch system would
    return headers, rows


def web_traffic(rng):
    """Web analytics: daily figures per page and source, with a percentage and seconds."""
    headers = ["day", "page_path", "traffic_source", "device_type", "country", "sessions", "page_views",
               "bounce_rate_pct", "avg_time_on_page_sec", "signups"]
    pages = ["/", "/pricing", "/blog/launch-notes", "/features", "/docs/getting-started", "/signup"]
    rows = []
    for index in range(240):
        page = rng.choice(pages)
        sessions = rng.randint(15, 1400) if page != "/" else rng.randint(400, 3200)
        views = int(sessions * rng.uniform(1.1, 3.4))
        signups = "" if rng.random() < 0.07 else str(int(sessions * rng.uniform(0.0, 0.06 if page in ("/pricing", "/signup") else 0.015)))
        rows.append([day_between(rng, datetime.date(2025, 1, 1), datetime.date(2025, 6, 30)).isoformat(), page,
                     rng.choices(["organic", "paid", "social", "referral", "direct"], [5, 3, 2, 1, 3])[0],
                     rng.choices(["desktop", "mobile", "tablet"], [5, 4, 1])[0],
                     "" if rng.random() < 0.05 else rng.choice(["Germany", "France", "United States", "Japan", "Brazil"]),
                     str(sessions), str(views), f"{rng.uniform(18, 78):.1f}", str(rng.randint(12, 340)), signups])
    rows.sort(key=lambda row: (row[0], row[1]))
    return headers, rows


def weekday_between(rng, first, last):
    while True:
        date = day_between(rng, first, last)
        if date.weekday() < 5:
            return date


def clinic_appointments(rng):
    """Clinic: one row per booked appointment, camelCase headers with the unit at the end of the name."""
    headers = ["appointmentId", "appointmentDate", "startTime", "patientName", "doctor", "specialty", "clinicCity",
               "appointmentType", "status", "durationMin", "waitMin", "feeEur", "insurer"]
    doctors = [("Dr. Amara Osei", "General Practice", "Vienna", 6), ("Dr. Lukas Brenner", "Cardiology", "Vienna", 3),
               ("Dr. Sofia Marquez", "Dermatology", "Graz", 4), ("Dr. Henrik Aalto", "General Practice", "Graz", 5),
               ("Dr. Mei Lin", "Pediatrics", "Linz", 4), ("Dr. Jamal Reyes", "Physiotherapy", "Linz", 3),
               ("Dr. Clara Weiss", "Cardiology", "Graz", 2)]
    minutes = {"General Practice": 15, "Cardiology": 40, "Dermatology": 20, "Pediatrics": 20, "Physiotherapy": 45}
    fees = {"General Practice": 45, "Cardiology": 140, "Dermatology": 85, "Pediatrics": 60, "Physiotherapy": 70}
    first = ["Helga", "Moritz", "Sabine", "Florian", "Ursula", "Tobias", "Katrin", "Felix", "Greta", "Matthias",
             "Johanna", "Stefan", "Leonie", "Dominik", "Verena", "Paul"]
    last = ["Gruber", "Huber", "Wagner", "Pichler", "Steiner", "Moser", "Mayer", "Hofer", "Leitner", "Berger"]
    pairs = [(given, family) for given in first for family in last]
    rng.shuffle(pairs)
    patients = [f"{given} {family}" for given, family in pairs[:70]]
    rows = []
    for index in range(190):
        doctor, specialty, city, _ = rng.choices(doctors, [doctor[3] for doctor in doctors])[0]
        visit = rng.choices(["New patient", "Follow-up", "Check-up"], [3, 5, 2])[0]
        status = rng.choices(["Completed", "Cancelled", "No-show"], [16, 3, 2])[0]
        duration, wait, fee = "", "", ""
        if status == "Completed":
            duration = str(minutes[specialty] + rng.choice([-5, 0, 0, 5, 10, 15]))
            wait = "" if rng.random() < 0.1 else str(rng.randint(0, 55))
            fee = money(fees[specialty] * {"New patient": 1.3, "Follow-up": 1.0, "Check-up": 0.8}[visit] + rng.choice([0, 0, 4.5, 9.9]))
        elif status == "No-show":
            fee = "25.00"
        insurer = "" if rng.random() < 0.15 else rng.choice(["OEGK", "BVAEB", "Uniqa", "Generali"])
        slot = rng.randint(16, 33)  # half-hour slots from 8:00 to 16:30
        rows.append(["", weekday_between(rng, datetime.date(2025, 1, 7), datetime.date(2025, 12, 19)).isoformat(),
                     f"{slot // 2:02d}:{slot % 2 * 30:02d}",
                     rng.choice(patients), doctor, specialty, city, visit, status, duration, wait, fee, insurer])
    rows.sort(key=lambda row: (row[1], row[2], row[4]))
    for index, row in enumerate(rows):
        row[0] = f"APT-{24001 + index}"
    return headers, rows


def project_time_log(rng):
    """Time tracking: one row per logged entry, Title Case headers with the unit in brackets."""
    headers = ["Entry ID", "Work Date", "Consultant", "Client", "Project", "Activity", "Duration (min)", "Billable",
               "Hourly Rate (EUR)"]
    consultants = {"Julia Carvalho": 120, "Tom Becker": 95, "Ravi Menon": 140, "Greta Holm": 110, "Omar Saleh": 85,
                   "Elena Ward": 130}
    projects = {"Brightwater Hotels": ["Booking Revamp", "Loyalty App"], "Kessler Bank": ["Risk Dashboard", "Core Migration"],
                "Alpina Foods": ["Supply Planner"], "Northgate Council": ["Permit Portal", "Data Audit"],
                "Internal": ["Training", "Presales"]}
    rows = []
    for index in range(220):
        consultant = rng.choices(list(consultants), [5, 4, 3, 4, 3, 2])[0]
        client = rng.choices(list(projects), [5, 6, 3, 4, 2])[0]
        billable = client != "Internal" and rng.random() > 0.1
        activity = "" if rng.random() < 0.05 else rng.choices(
            ["Development", "Design", "Meetings", "Testing", "Project Management", "Documentation"], [6, 2, 3, 3, 2, 1])[0]
        rows.append(["", weekday_between(rng, datetime.date(2024, 10, 1), datetime.date(2025, 12, 19)).isoformat(), consultant,
                     client, rng.choice(projects[client]), activity, str(rng.randint(2, 32) * 15), "Yes" if billable else "No",
                     str(consultants[consultant]) if billable else ""])
    rows.sort(key=lambda row: (row[1], row[2]))
    for index, row in enumerate(rows):
        row[0] = str(70001 + index)
    return headers, rows


def ad_campaigns(rng):
    """Marketing: one row per campaign flight, lower-case headers with spaces and the currency in the name."""
    headers = ["campaign", "channel", "market", "objective", "start date", "end date", "budget eur", "spend eur",
               "impressions", "clicks", "conversions", "revenue eur", "owner"]
    themes = {"Winter Deals": (1, 2), "Spring Sale": (3, 4), "Summer Launch": (5, 6), "Back to School": (8, 9),
              "Black Friday": (11, 11), "Brand Story": (1, 10), "New Range": (2, 10)}  # the months a flight starts in
    markets = {"Germany": "DE", "France": "FR", "Spain": "ES", "Italy": "IT", "Austria": "AT", "Poland": "PL"}
    channels = {"Google Search": (9, 0.045), "Meta": (6, 0.012), "LinkedIn": (28, 0.008), "YouTube": (5, 0.004), "Display": (2.5, 0.003)}
    combos = [(theme, year, market, channel) for theme in themes for year in (2024, 2025) for market in markets for channel in channels]
    rng.shuffle(combos)
    rows = []
    for theme, year, market, channel in combos[:136]:
        start = weekday_between(rng, datetime.date(year, themes[theme][0], 1), datetime.date(year, themes[theme][1], 28))
        end = start + datetime.timedelta(days=rng.randint(14, 60))
        objective = rng.choices(["Awareness", "Traffic", "Leads", "Sales"], [2, 3, 2, 4])[0]
        budget = rng.randint(2, 40) * 500
        spend = budget * rng.uniform(0.7, 1.06)
        cpm, ctr = channels[channel]
        impressions = int(spend / cpm * 1000 * rng.uniform(0.8, 1.25))
        clicks = int(impressions * ctr * rng.uniform(0.6, 1.5))
        conversions, revenue = "", ""
        if objective != "Awareness":
            converted = int(clicks * rng.uniform(0.01, 0.06))
            conversions = str(converted)
            if objective == "Sales":
                revenue = money(converted * rng.uniform(38, 95))
        rows.append([f"{theme} {year} {markets[market]} {channel}", channel, market, objective, start.isoformat(), end.isoformat(),
                     str(budget), money(spend), str(impressions), str(clicks), conversions, revenue,
                     rng.choice(["Nina Falk", "Marco Bellini", "Sara Lindt", "Yannick Roux"])])
    rows.sort(key=lambda row: (row[4], row[0]))
    return headers, rows


DATASETS = {
    "staff_roster": staff_roster,
    "warehouse_stock": warehouse_stock,
    "support_tickets": support_tickets,
    "plan_subscriptions": plan_subscriptions,
    "fleet_trips": fleet_trips,
    "web_traffic": web_traffic,
    "clinic_appointments": clinic_appointments,
    "project_time_log": project_time_log,
    "ad_campaigns": ad_campaigns,
}


def csv_text(headers, rows):
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(headers)
    writer.writerows(rows)
    return text.getvalue()


def main():
    arguments = [argument for argument in sys.argv[1:] if argument != "--check"]
    check = "--check" in sys.argv[1:]
    folder = pathlib.Path(arguments[0]) if arguments else pathlib.Path(__file__).resolve().parent / "fixtures"
    folder.mkdir(parents=True, exist_ok=True)
    for seed, (name, build) in enumerate(DATASETS.items(), start=2201):
        headers, rows = build(random.Random(seed))
        text, target = csv_text(headers, rows), folder / f"{name}.csv"
        if check:
            if not target.exists() or target.read_text(encoding="utf-8") != text:
                sys.exit(f"{target} differs from what generate_fixtures.py writes")
            continue
        target.write_text(text, encoding="utf-8")
        print(f"{name}.csv: {len(rows)} rows, {len(headers)} columns")


if __name__ == "__main__":
    main()
