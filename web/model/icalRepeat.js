// What ical.js gets wrong on real feeds, put right around it: the onsets of a feed's own time
// zones, and the merged occurrences of a repeating event.
import ICAL from "ical.js";

// A zone part's onsets as ical.js reads them: it takes one value per RDATE line, leaves the
// part's own DTSTART out as soon as it has an RDATE, and gives offset 0 before the first onset.
// The parts are rewritten so that it sees every onset, the DTSTART among them, and one onset far
// back that keeps the offset the zone's first change starts from.
export function repairZones(root) {
  for (const zone of root.getAllSubcomponents("vtimezone")) {
    let first = null;
    for (const part of zone.getAllSubcomponents()) {
      if (part.name !== "standard" && part.name !== "daylight") continue;
      const start = part.getFirstPropertyValue("dtstart");
      if (!start || !part.hasProperty("tzoffsetfrom") || !part.hasProperty("tzoffsetto")) continue;
      if (!first || start.compare(first.start) < 0) first = { start, from: part.getFirstPropertyValue("tzoffsetfrom") };
      if (!part.hasProperty("rdate")) continue;
      const onsets = part
        .getAllProperties("rdate")
        .flatMap((p) => p.getValues())
        .map((v) => (v instanceof ICAL.Period ? v.start : v));
      part.removeAllProperties("rdate");
      for (const onset of [start, ...onsets]) part.addPropertyWithValue("rdate", onset.clone());
    }
    if (!first || first.start.year <= 1601) continue;
    const back = new ICAL.Component("standard");
    back.addPropertyWithValue("dtstart", ICAL.Time.fromDateTimeString("1601-01-01T00:00:00"));
    back.addPropertyWithValue("tzoffsetfrom", first.from.clone());
    back.addPropertyWithValue("tzoffsetto", first.from.clone());
    zone.addSubcomponent(back);
  }
}

const tzidOf = (property) => property.getParameter("tzid") ?? "";
const dayKey = (time) => `${time.year}-${time.month}-${time.day}`;

const checked = (item) => {
  if (!Number.isFinite(item.ms)) throw new Error("bad moment");
  return item;
};

// One source of starts in time order: a sorted list, or a rule's iterator.
function listSource(items) {
  let at = 0;
  return () => items[at++] ?? null;
}

function ruleSource(iterator, zone, convert) {
  return () => {
    const time = iterator.next();
    if (!time) return null;
    const copy = time.clone();
    return checked({ time: copy, ms: convert(copy, zone), zone });
  };
}

function dates(component, name, convert) {
  const out = [];
  for (const property of component.getAllProperties(name)) {
    const zone = tzidOf(property);
    for (const value of property.getValues()) {
      const time = value instanceof ICAL.Period ? value.start : value;
      out.push(checked({ time, ms: convert(time, zone), zone }));
    }
  }
  return out;
}

// The starts of a repeating event in time order, each instant once: its DTSTART, which always
// counts, the occurrences of every RRULE and every RDATE. An EXDATE is compared as an instant
// after the same conversion as the starts; one written as a DATE takes out the starts on that
// day. Each call of the result gives {time, ms, zone, excluded}, or null after the last start.
// Every start costs one unit of the caller's budget (`spend`), as a step of the library's own
// iterator does; an excluded one too, so that excluded days cannot stretch a walk without end.
export function repeatWalk(component, dtstart, startZone, convert, spend) {
  const sources = [listSource([checked({ time: dtstart, ms: convert(dtstart, startZone), zone: startZone })])];
  const extra = dates(component, "rdate", convert).sort((a, b) => a.ms - b.ms);
  if (extra.length) sources.push(listSource(extra));
  for (const property of component.getAllProperties("rrule")) {
    const rule = property.getFirstValue();
    // A count of none or fewer leaves DTSTART alone; ical.js would read 0 as no count at all.
    if (typeof rule.count === "number" && rule.count <= 0) continue;
    sources.push(ruleSource(rule.iterator(dtstart), startZone, convert));
  }
  const skipped = new Set();
  const skippedDays = new Set();
  for (const item of dates(component, "exdate", convert)) {
    if (item.time.isDate) skippedDays.add(dayKey(item.time));
    else skipped.add(item.ms);
  }
  const heads = sources.map((next) => next());
  return () => {
    let best = -1;
    for (let i = 0; i < heads.length; i += 1) if (heads[i] && (best < 0 || heads[i].ms < heads[best].ms)) best = i;
    if (best < 0) return null;
    const item = heads[best];
    // Every source past this instant: the same start from two rules or a rule and an RDATE is one.
    for (let i = 0; i < heads.length; i += 1) while (heads[i] && heads[i].ms <= item.ms) heads[i] = sources[i]();
    item.excluded = skipped.has(item.ms) || (skippedDays.size > 0 && skippedDays.has(dayKey(item.time)));
    spend();
    return item;
  };
}
