import { fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { blankLoadout } from '$lib/loadouts';
import { page, resetPage } from '$lib/state.svelte';
import { skill } from '$lib/testing/fake-shell';
import type { Loadout } from '$lib/types';
import HealthView from './HealthView.svelte';
import LaunchDialog from './LaunchDialog.svelte';
import LoadoutEditor from './LoadoutEditor.svelte';
import McpCard from './McpCard.svelte';
import ProfileCard from './ProfileCard.svelte';
import SkillsView from './SkillsView.svelte';

beforeEach(() => {
  resetPage();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

const plugin = (name: string) => skill({ name, scope: 'plugin', plugin: 'docs', path: `/p/${name}` });
const loadout = (over: Partial<Loadout> = {}): Loadout => ({ ...blankLoadout(() => 'id-1'), name: 'Work', ...over });

describe('SkillsView', () => {
  it('shows one notice at a time: scanning, failed, or nothing found', () => {
    render(SkillsView);
    expect(screen.getByText('Scanning skills …')).toBeTruthy();
    page.skillsLoading = false;
    page.scanFailed = true;
    flushSync();
    expect(screen.getByText('Scan failed — is the Claude Code CLI installed?')).toBeTruthy();
    page.scanFailed = false;
    flushSync();
    expect(screen.getByText('No skills found.')).toBeTruthy();
    expect(screen.getByText('0 Skills')).toBeTruthy();
  });

  it('shows only the deck when the search matches only plugin skills, counting them', () => {
    page.skillsLoading = false;
    page.skillList = [skill({ name: 'pdf' }), plugin('docx'), plugin('pptx')];
    page.favorites.add('/home/u/.claude/skills/pdf');
    page.query = 'x';
    const { container } = render(SkillsView);
    expect(screen.getByRole('button', { name: 'docs — open 2 skills' })).toBeTruthy();
    expect(container.querySelectorAll('.skill-card')).toHaveLength(0);
    expect(container.querySelector('.divider')).toBeNull();
    expect(screen.queryByText('Favorites')).toBeNull();
    expect(screen.getByText('2 Skills')).toBeTruthy();
  });

  it('opens a card with Enter, but not through its star', async () => {
    page.skillsLoading = false;
    page.skillList = [skill({ name: 'pdf', description: '' })];
    render(SkillsView);
    expect(screen.getByText('— no description —')).toBeTruthy();
    await fireEvent.click(screen.getByRole('button', { name: 'Mark as favorite' }));
    expect(page.openSkill).toBeNull();
    expect(screen.getByRole('button', { name: 'Remove favorite' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByText('Favorites')).toBeTruthy();
    await fireEvent.keyDown(screen.getAllByRole('button', { name: /^pdf/ })[0], { key: 'Enter' });
    expect(page.openSkill?.name).toBe('pdf');
  });
});

describe('McpCard and HealthView', () => {
  const server = { name: 'g', endpoint: 'https://x', transport: 'http', status: 'pending', scope: 'managed', tools: null };

  it('shows the status line once for a managed server and twice otherwise', () => {
    const managed = render(McpCard, { server: { ...server, managed: true }, index: 0 });
    expect(managed.getAllByText('pending')).toHaveLength(1);
    expect(managed.getByText('Managed · read-only')).toBeTruthy();
    managed.unmount();
    const own = render(McpCard, { server: { ...server, managed: false, scope: 'user' }, index: 3 });
    expect(own.getAllByText('pending')).toHaveLength(2);
    expect(own.getByRole('button', { name: 'Remove' }).getAttribute('title')).toBe('planned for M2');
  });

  it('lists every finding in answer order, titles repeated, without the fix', () => {
    page.serversLoading = false;
    page.findingList = [
      { severity: 'warn', title: 'Weak description — x', detail: 'a', fix: 'open linter' },
      { severity: 'warn', title: 'Weak description — x', detail: 'b', fix: 'open linter' }
    ];
    const { container } = render(HealthView);
    expect(screen.getByText('2 open')).toBeTruthy();
    expect(screen.getAllByText('Weak description — x')).toHaveLength(2);
    expect(container.textContent).not.toContain('open linter');
    expect((container.querySelectorAll('.finding')[1] as HTMLElement).style.animationDelay).toBe('40ms');
  });
});

describe('ProfileCard', () => {
  it('shows a dash for no note, no chips, and the actions of an own loadout', () => {
    const { container } = render(ProfileCard, { loadout: loadout({ agent: 'codex', effort: 'high' }), index: 0 });
    expect(screen.getByText('—')).toBeTruthy();
    expect(container.querySelectorAll('.chip')).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'Edit' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Delete' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Duplicate' })).toBeNull();
  });
});

describe('LoadoutEditor', () => {
  it('stores a typed and erased model as the empty text, and "—" effort as null', async () => {
    const copy = (page.editing = loadout({ effort: 'low' }));
    render(LoadoutEditor, { copy: page.editing });
    const model = document.getElementById('lo-model') as HTMLInputElement;
    await fireEvent.input(model, { target: { value: 'op' } });
    await fireEvent.input(model, { target: { value: '' } });
    const effort = document.getElementById('lo-effort') as HTMLSelectElement;
    effort.value = '';
    await fireEvent.change(effort);
    expect([page.editing!.model, page.editing!.effort]).toEqual(['', null]);
    expect(copy.id).toBe('id-1');
    await fireEvent.click(screen.getByRole('switch', { name: 'Launch with --dangerously-skip-permissions' }));
    expect(page.editing!.skipPerms).toBe(true);
  });
});

describe('LaunchDialog', () => {
  it('shows the trust box only for an unattended launch, and the busy button', () => {
    page.launching = loadout();
    page.preflightLabels = ['CLAUDE.md'];
    render(LaunchDialog, { loadout: page.launching });
    expect(screen.getByText(/CLAUDE\.md\. These are loaded and executed\/honored by the agent\./)).toBeTruthy();
    expect(screen.queryByRole('checkbox')).toBeNull();
    page.launching.skipPerms = true;
    page.launchBusy = true;
    flushSync();
    expect(screen.getByRole('checkbox', { name: 'I trust this directory — launch with skip-permissions.' })).toBeTruthy();
    const busy = screen.getByRole('button', { name: 'Launching…' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
  });
});
