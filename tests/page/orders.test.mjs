// The purchase orders' rules, run in node.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  addLine,
  deliveriesText,
  draftFromOrder,
  draftFromSuggestion,
  draftTotal,
  draftsDiffer,
  openLines,
  pieceCost,
  offPack,
  orderToSave,
  packText,
  receivedCostDiffers,
  supplierLabel,
} from '../../page/rules/orders.js';

const group = {
  supplier: 'Acme',
  lines: [
    { id: 4, name: 'Hinge', sku: 'H-1', quantity: 2, low_stock: 2, suggested: 40, unit_cost: 3 },
    { id: 9, name: 'Bolt', sku: '', quantity: 0, low_stock: 0, suggested: 1, unit_cost: 0 },
  ],
};

test('a suggestion becomes a new draft that saves as suggested', () => {
  const draft = draftFromSuggestion(group);
  assert.equal(draft.id, 0);
  assert.deepEqual(orderToSave(draft).order, {
    id: 0,
    supplier: 'Acme',
    note: '',
    lines: [
      { id: 4, quantity: 40, unit_cost: 3 },
      { id: 9, quantity: 1, unit_cost: 0 },
    ],
  });
  assert.equal(draftTotal(draft), 120);
});

test('typing that is no number of 0 or more is refused at its line', () => {
  const cases = [
    [{ quantity: '', unit_cost: '1' }, { index: 1, field: 'quantity' }],
    [{ quantity: '-1', unit_cost: '1' }, { index: 1, field: 'quantity' }],
    [{ quantity: '2', unit_cost: 'abc' }, { index: 1, field: 'unit_cost' }],
    [{ quantity: '2', unit_cost: '-0.5' }, { index: 1, field: 'unit_cost' }],
  ];
  for (const [typed, refused] of cases) {
    const draft = draftFromSuggestion(group);
    draft.lines[1] = { ...draft.lines[1], ...typed };
    assert.deepEqual(orderToSave(draft), { refused }, JSON.stringify(typed));
  }
  // A blank cost is 0; a quantity of 0 goes to the core, which drops the line.
  const draft = draftFromSuggestion(group);
  draft.lines[1] = { ...draft.lines[1], quantity: '0', unit_cost: ' ' };
  assert.deepEqual(orderToSave(draft).order.lines[1], { id: 9, quantity: 0, unit_cost: 0 });
});

test('an item is added once, at 1 and its own cost', () => {
  const draft = draftFromSuggestion(group);
  const more = addLine(draft, { id: '12', name: 'Nut', sku: 'N-1', unit_cost: 0.25 });
  assert.deepEqual(more.lines[2], { id: 12, name: 'Nut', sku: 'N-1', quantity: '1', unit_cost: '0.25' });
  assert.equal(addLine(more, { id: 12, name: 'Nut' }), more);
  assert.ok(draftsDiffer(draft, more));
  assert.ok(!draftsDiffer(draft, draftFromSuggestion(group)));
});

test('a delivery owes what is still to come of each line at the order cost', () => {
  const order = {
    id: 7,
    supplier: 'Acme',
    note: 'n',
    lines: [
      { id: 1, name: 'A', sku: 'a', ordered: 10, received: 6, unit_cost: 3 },
      { id: 2, name: 'B', sku: 'b', ordered: 4, received: 4, unit_cost: 1 },
      { id: 3, name: 'C', sku: 'c', ordered: 2, received: 5, unit_cost: 1 },
      { id: 5, name: 'E', sku: 'e', ordered: 0, received: 2, unit_cost: 0.5 },
    ],
  };
  assert.deepEqual([...openLines(order)], [[1, { qty: '4', cost: '3', bad: {} }]]);
  const packed = { ...order, lines: [{ ...order.lines[0], order_pack: 24, unit_cost: 0.1 }] };
  assert.deepEqual([...openLines(packed)], [[1, { qty: '4', cost: '0.1', bad: {}, pack: 24 }]]);
  // A cost typed per case is booked per piece; per piece, or without a
  // pack, as typed.
  const cases = [
    [2.4, { per: 'case', pack: 24 }, 0.1],
    [2.4, { per: 'piece', pack: 24 }, 2.4],
    [2.4, { pack: 24 }, 2.4],
    [2.4, { per: 'case' }, 2.4],
    [0, { per: 'case', pack: 12 }, 0],
  ];
  for (const [typed, entry, want] of cases) {
    assert.ok(Math.abs(pieceCost(typed, entry) - want) < 1e-12, JSON.stringify([typed, entry]));
  }
  assert.deepEqual(
    draftFromOrder(order).lines.map((l) => l.id),
    [1, 2, 3],
  );
  assert.equal(supplierLabel(''), 'No supplier');
  assert.equal(supplierLabel('  '), 'No supplier');
  assert.equal(supplierLabel('Acme'), 'Acme');
});

test('what came reads beside what was ordered, each delivery at its cost', () => {
  const money = (v) => `$${v.toFixed(2)}`;
  const num = (v) => String(v);
  const line = (received_cost, receipts) => ({ unit_cost: 17.1, received_cost, receipts });
  const cases = [
    ['nothing came', line(null, []), false, ''],
    ['a line of an older answer', { unit_cost: 2 }, false, ''],
    ['cheaper', line(15, [{ quantity: 14, unit_cost: 15, cost_given: true }]), true, '14 at $15.00'],
    ['as ordered, by a delivery without a cost', line(17.1, [{ quantity: 3, unit_cost: 17.1, cost_given: false }]), false, '3 at $17.10 (as ordered)'],
    ['less than a cent apart', line(17.1000001, [{ quantity: 1, unit_cost: 17.1000001, cost_given: true }]), false, '1 at $17.10'],
    [
      'two deliveries',
      line(15.63, [
        { quantity: 14, unit_cost: 15, cost_given: true },
        { quantity: 6, unit_cost: 17.1, cost_given: true },
      ]),
      true,
      '14 at $15.00 · 6 at $17.10',
    ],
    ['free', line(0, [{ quantity: 2, unit_cost: 0, cost_given: true }]), true, '2 at $0.00'],
  ];
  for (const [name, l, differs, text] of cases) {
    assert.equal(receivedCostDiffers(l), differs, name);
    assert.equal(deliveriesText(l, money, num), text, name);
  }
});

test('a quantity bought in packs reads as packs, and typing that is not whole packs is told', () => {
  const cases = [
    // quantity, pack, written, not whole packs
    [48, 24, '2 \u00D7 24 = 48', false],
    [24, 24, '1 \u00D7 24 = 24', false],
    [30, 24, '30', true],
    [15, 1, '15', false],
    [0, 24, '0', false],
    [12, 6, '2 \u00D7 6 = 12', false],
    ['36', 12, '3 \u00D7 12 = 36', false],
    [7.5, 5, '7.5', true],
  ];
  for (const [quantity, pack, written, off] of cases) {
    assert.equal(packText(quantity, pack), written, `${quantity} in packs of ${pack}`);
    assert.equal(offPack(String(quantity), pack), off, `${quantity} in packs of ${pack}`);
  }
  assert.equal(offPack('no number', 24), false, 'no number is refused elsewhere');
  const draft = draftFromSuggestion({ supplier: 'Acme', lines: [{ ...group.lines[0], suggested: 48, order_pack: 24 }] });
  assert.equal(draft.lines[0].order_pack, 24);
  assert.deepEqual(orderToSave(draft).order.lines, [{ id: 4, quantity: 48, unit_cost: 3 }], 'the pack is not sent');
});

test('a draft in German is written and read with the decimal comma', () => {
  const order = {
    id: 7,
    supplier: 'Acme',
    note: '',
    lines: [{ id: 4, name: 'Hinge', sku: 'H-1', ordered: 2.5, received: 0, unit_cost: 1234.5, order_pack: 1 }],
  };
  const draft = draftFromOrder(order, 'de');
  assert.equal(draft.lines[0].quantity, '2,5');
  assert.equal(draft.lines[0].unit_cost, '1234,5');
  assert.deepEqual(orderToSave(draft, 'de').order.lines, [{ id: 4, quantity: 2.5, unit_cost: 1234.5 }]);
  assert.equal(draftTotal(draft, 'de'), 3086.25);
  assert.deepEqual(openLines(order, 'de').get(4), { qty: '2,5', cost: '1234,5', bad: {} });
  // Grouped as typed in German; the English form is refused there, never read as another number.
  draft.lines[0] = { ...draft.lines[0], quantity: '1.000', unit_cost: '1.234,50' };
  assert.deepEqual(orderToSave(draft, 'de').order.lines, [{ id: 4, quantity: 1000, unit_cost: 1234.5 }]);
  draft.lines[0] = { ...draft.lines[0], unit_cost: '1,234.50' };
  assert.deepEqual(orderToSave(draft, 'de'), { refused: { index: 0, field: 'unit_cost' } });
  assert.equal(offPack('25', 24, 'de'), true);
  assert.equal(offPack('2.400', 24, 'de'), false);
  assert.equal(addLine({ lines: [] }, { id: 3, name: 'Nut', unit_cost: 0.35 }, 'de').lines[0].unit_cost, '0,35');
});
