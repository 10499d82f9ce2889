// 5-field cron expressions (minute hour day-of-month month day-of-week) with
// lists, ranges, steps and "*"; enough to validate schedules and list next fires (UTC).

const FIELDS = [
  { name: 'minute', min: 0, max: 59 },
  { name: 'hour', min: 0, max: 23 },
  { name: 'day of month', min: 1, max: 31 },
  { name: 'month', min: 1, max: 12 },
  { name: 'day of week', min: 0, max: 7 },
];

function parseField(text, { name, min, max }) {
  const values = new Set();
  for (const piece of text.split(',')) {
    const m = /^(\*|\d+)(?:-(\d+))?(?:\/(\d+))?$/.exec(piece);
    if (!m) throw new Error(`bad ${name} field "${text}"`);
    let lo;
    let hi;
    if (m[1] === '*') {
      if (m[2] !== undefined) throw new Error(`bad ${name} field "${text}"`);
      lo = min;
      hi = max;
    } else {
      lo = Number(m[1]);
      hi = m[2] !== undefined ? Number(m[2]) : m[3] !== undefined ? max : lo;
    }
    const step = m[3] !== undefined ? Number(m[3]) : 1;
    if (lo < min || hi > max || lo > hi || step < 1) throw new Error(`${name} out of range in "${text}"`);
    for (let v = lo; v <= hi; v += step) values.add(v);
  }
  return values;
}

export function parseCron(expr) {
  if (typeof expr !== 'string') throw new Error('cron expression must be a text');
  const fields = expr.trim().split(/\s+/);
  if (fields.length !== 5) throw new Error('cron expression needs five fields');
  const sets = fields.map((f, i) => parseField(f, FIELDS[i]));
  if (sets[4].has(7)) sets[4].add(0);
  return { sets, domStar: fields[2] === '*', dowStar: fields[4] === '*' };
}

function matches({ sets, domStar, dowStar }, d) {
  if (!sets[0].has(d.getUTCMinutes()) || !sets[1].has(d.getUTCHours()) || !sets[3].has(d.getUTCMonth() + 1))
    return false;
  const dom = sets[2].has(d.getUTCDate());
  const dow = sets[4].has(d.getUTCDay());
  // Classic cron: when both day fields are restricted, either may match.
  if (domStar || dowStar) return dom && dow;
  return dom || dow;
}

/** The next `count` fire times after `from`, as ISO texts (searching at most ~2 years). */
export function nextFires(expr, from = new Date(), count = 3) {
  const cron = parseCron(expr);
  const out = [];
  const d = new Date(from.getTime());
  d.setUTCSeconds(0, 0);
  for (let i = 0; i < 2 * 366 * 24 * 60 && out.length < count; i += 1) {
    d.setUTCMinutes(d.getUTCMinutes() + 1);
    if (matches(cron, d)) out.push(d.toISOString());
  }
  return out;
}
