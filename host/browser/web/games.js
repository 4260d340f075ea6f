// The games on the pages: what the picker says of each, the headless run that makes its title
// picture, and the touch buttons under its picture.
'use strict';

// Touch buttons: [label, what the button presses, row]. A key name of the scripts is held while the
// button is; "type:TEXT" types TEXT, for the answers that are words.
const kGames = [
  {
    name: 'trog',
    title: 'Mr. TROG',
    line: 'Climb the girders past the ape\'s barrels, rescue the lady and carry her home.',
    keys: 'Cursor keys walk and climb, F1 jumps; F3 sound on or off; F5, F7, F9 the background; ' +
        'the questions are answered by typing; a gamepad acts as the joystick.',
    titleScript: 'waitfor "PRESS ANY KEY TO CONTINUE" 30s',
    touch: [
      ['\u2191', 'Up', 0], ['Jump', 'F1', 0], ['Sound', 'F3', 0],
      ['\u2190', 'Left', 1], ['\u2193', 'Down', 1], ['\u2192', 'Right', 1],
      ['1', '1', 2], ['2', '2', 2], ['3', '3', 2], ['4', '4', 2], ['5', '5', 2],
      ['yes', 'type:yes', 3], ['no', 'type:no', 3], ['Enter', 'Enter', 3],
    ],
  },
  {
    name: 'boxhops',
    title: 'B O X - H O P S',
    line: 'Hop over a pyramid of cubes and change the colour of every top.',
    keys: 'U up-left, I up-right, Z down-left, X down-right; any key to go on; Y or N to play ' +
        'again.',
    titleScript: 'waitfor "PRESS ANY KEY TO PLAY..." 30s',
    touch: [
      ['U \u2196', 'U', 0], ['I \u2197', 'I', 0],
      ['Z \u2199', 'Z', 1], ['X \u2198', 'X', 1],
      ['Go on', 'Space', 2], ['Y', 'Y', 2], ['N', 'N', 2],
    ],
  },
  {
    name: 'rampartsmash',
    title: 'Rampart Smash',
    line: 'Knock four walls of bricks down with ball and paddle.',
    keys: 'Menu digits 1 to 6 and the challenge digit; hold Ins or Right arrow to move the paddle ' +
        'right, Caps Lock or Left arrow to move it left; Esc quits, N starts a new game.',
    titleScript: 'waitfor "Comments, etc." 30s',
    touch: [
      ['\u25c0 hold', 'CapsLock', 0], ['hold \u25b6', 'Ins', 0],
      ['1', '1', 1], ['2', '2', 1], ['3', '3', 1], ['4', '4', 1], ['5', '5', 1], ['6', '6', 1],
      ['Esc', 'Esc', 2], ['N', 'N', 2], ['Serve', 'Space', 2],
    ],
  },
];

if (typeof module !== 'undefined') module.exports = {kGames};
