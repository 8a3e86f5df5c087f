// A stand-in for the window shell's bridge in unit tests: each command answers
// from a table (a value, or a function of the arguments that may throw a text
// to reject). Calls are recorded in order.
export type FakeAnswer = unknown | ((args: Record<string, unknown>) => unknown);

export interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  answers: Record<string, FakeAnswer>;
  send(msg: unknown): void;
}

export function installFakeShell(answers: Record<string, FakeAnswer> = {}): FakeShell {
  const listeners: ((msg: unknown) => void)[] = [];
  const fake: FakeShell = {
    calls: [],
    answers,
    send: (msg) => listeners.forEach((cb) => cb(msg))
  };
  window.__MORVANE__ = {
    async invoke(cmd: string, args: object) {
      fake.calls.push({ cmd, args: args as Record<string, unknown> });
      if (!(cmd in fake.answers)) throw `Command ${cmd} not found`;
      const answer = fake.answers[cmd];
      return typeof answer === 'function' ? answer(args) : structuredClone(answer);
    },
    onMessage: (cb) => void listeners.push(cb)
  };
  return fake;
}

/** A skill record with every field filled; `over` replaces some. */
export function skill(over: Partial<import('../types').SkillInfo> = {}): import('../types').SkillInfo {
  return {
    name: 'pdf',
    scope: 'personal',
    plugin: null,
    description: 'Reads and writes PDF files.',
    allowed_tools: null,
    size_bytes: 2048,
    size_human: '2 KB',
    file_count: 3,
    modified: '2d ago',
    modified_ts: 1_700_000_000,
    desc_quality: 'good',
    path: '/home/u/.claude/skills/pdf',
    ...over
  };
}
