import { describe, expect, it } from 'vitest';
import { handOver, type ViewRecord } from './viewRecords';

type Rec = ViewRecord & { x: number; selected?: boolean };

const fresh = (records: Rec[]) => records.map((record) => ({ record, key: `${record.id}@${record.x}` }));

describe('records handed to the graph view', () => {
  const measured = { width: 120, height: 132 };
  // What the view holds after the first hand-over: its own copies, measured, one selected.
  const first = handOver(fresh([{ id: 'a', x: 0 }, { id: 'b', x: 10 }, { id: 'c', x: 20 }]), new Map(), []);
  const held: Rec[] = first.records.map((record) => ({ ...record, measured, selected: record.id === 'c' }));

  it('gives back the view’s own copy of what did not change, and a fresh record, measured, of what moved', () => {
    const next = handOver(fresh([{ id: 'a', x: 0 }, { id: 'b', x: 15 }, { id: 'c', x: 20 }, { id: 'd', x: 30 }]), first.keys, held);
    expect(next.records[0]).toBe(held[0]);
    expect(next.records[2]).toBe(held[2]);
    expect(next.records[2].selected).toBe(true);
    expect(next.records[1]).toEqual({ id: 'b', x: 15, measured });
    // A record the view never held goes as it is, to be measured.
    expect(next.records[3]).toEqual({ id: 'd', x: 30 });
  });

  it('compares with the last hand-over, not the first: a move back is a change again', () => {
    const moved = handOver(fresh([{ id: 'a', x: 5 }]), first.keys, held);
    const heldAfter = moved.records.map((record) => ({ ...record }));
    const back = handOver(fresh([{ id: 'a', x: 0 }]), moved.keys, heldAfter);
    expect(back.records[0]).not.toBe(heldAfter[0]);
    expect(back.records[0].x).toBe(0);
    const again = handOver(fresh([{ id: 'a', x: 0 }]), back.keys, back.records);
    expect(again.records[0]).toBe(back.records[0]);
  });
});
