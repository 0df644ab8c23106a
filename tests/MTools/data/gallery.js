/*
 * Gallery helpers for the export preview page.
 * COMMENT-MARKER block comment at the top of the file.
 */

'use strict';

// COMMENT-MARKER: configuration
var DEFAULTS = {
    columns: 4,
    gap: 8,          // COMMENT-MARKER pixels between thumbnails
    caption: "Photo %n of %total",
    emptyText: 'No photos yet /* not a comment */',
    hint: "Drop photos here // or click to choose",
    extensions: ['.jpg', '.jpeg', '.png', '.tif'],
    sortKey: "name"
};

var FILE_NAME = /^[^\\/:*?"<>|]+\.(jpe?g|png|tiff?)$/i;
var SLASHES = /[/\\]+/g;
var BLANKS = /\s+/g;
var QUOTE_IN_CLASS = /["'`]/;

/* COMMENT-MARKER
   A multi-line block comment
   between declarations. */

function Gallery(element, options) {
    if (!(this instanceof Gallery)) {
        return new Gallery(element, options);
    }
    this.element = element;
    this.options = merge({}, DEFAULTS, options || {});
    this.photos = [];
    this.selected = -1;
    this.listeners = {};
}

function merge(target) {
    for (var i = 1; i < arguments.length; i++) {
        var source = arguments[i];
        for (var key in source) {
            if (Object.prototype.hasOwnProperty.call(source, key)) {
                target[key] = source[key];
            }
        }
    }
    return target;
}

Gallery.prototype.on = function (name, callback) {
    (this.listeners[name] = this.listeners[name] || []).push(callback);
    return this;
};

Gallery.prototype.emit = function (name) {
    var args = Array.prototype.slice.call(arguments, 1);
    var list = this.listeners[name] || [];
    for (var i = 0; i < list.length; i++) {
        list[i].apply(this, args);
    }
};

Gallery.prototype.add = function (file) {
    var name = String(file.name).replace(SLASHES, '/').split('/').pop();
    if (!FILE_NAME.test(name)) {
        this.emit('rejected', name, "unsupported file");  // COMMENT-MARKER
        return false;
    }
    this.photos.push({ name: name, size: file.size, added: Date.now() });
    this.emit('added', name);
    return true;
};

Gallery.prototype.remove = function (index) {
    if (index < 0 || index >= this.photos.length) return null;
    var removed = this.photos.splice(index, 1)[0];
    if (this.selected >= this.photos.length) {
        this.selected = this.photos.length - 1;
    }
    return removed;
};

Gallery.prototype.sorted = function () {
    var key = this.options.sortKey;
    return this.photos.slice().sort(function (a, b) {
        if (a[key] < b[key]) return -1;
        if (a[key] > b[key]) return 1;
        return 0;
    });
};

Gallery.prototype.caption = function (index) {
    return this.options.caption
        .replace('%n', index + 1)
        .replace('%total', this.photos.length);
};

Gallery.prototype.layout = function (width) {
    var columns = Math.max(1, this.options.columns);
    var gap = this.options.gap;
    var cell = Math.floor((width - gap * (columns - 1)) / columns);
    var rows = Math.ceil(this.photos.length / columns);
    return { cell: cell, rows: rows, height: rows * cell + (rows - 1) * gap };
};

// COMMENT-MARKER: a few arithmetic helpers whose signs must survive
function delta(a, b) {
    return a - -b;
}

function bump(a, b) {
    return a + ++b;
}

function lower(a, b) {
    return a - --b;
}

function ratio(a, b, c) {
    return a / b / c;
}

function scaled(size, factor) {
    var result = size * factor / 100;
    return result | 0;
}

var template = `Gallery of ${DEFAULTS.columns} columns:
    keep   these   blanks
    and this line break`;

function describe(photo) {
    return `${photo.name} (${Math.round(photo.size / 1024)} KiB)`;
}

function escapeHtml(text) {
    return String(text)
        .replace(/&/g, '&amp;')
        .replace(/</g, '&lt;')
        .replace(/>/g, '&gt;')
        .replace(/"/g, '&quot;')
        .replace(/'/g, '&#39;');
}

function render(gallery, width) {
    var layout = gallery.layout(width);
    var html = [];
    var photos = gallery.sorted();
    for (var i = 0; i < photos.length; i++) {
        var photo = photos[i];
        html.push('<figure class="thumb" style="width:' + layout.cell + 'px">' +
            '<img alt="' + escapeHtml(photo.name) + '">' +
            '<figcaption>' + escapeHtml(gallery.caption(i)) + '</figcaption>' +
            '</figure>');
    }
    if (!html.length) {
        html.push('<p class="empty">' + escapeHtml(gallery.options.emptyText) + '</p>');
    }
    return html.join('\n');
}

var counter = 0
var next = counter
++counter
var list = [1, 2, 3]
;[4, 5].forEach(function (n) { list.push(n) })

function parseSize(text) {
    var match = /^(\d+)\s*(k|m|g)?i?b?$/i.exec(String(text).trim());
    if (!match) return NaN;
    var units = { k: 1024, m: 1048576, g: 1073741824 };
    var factor = match[2] ? units[match[2].toLowerCase()] : 1;
    return parseInt(match[1], 10) * factor;
}

function splitWords(text) {
    return text.split(BLANKS).filter(function (word) { return word !== ''; });
}

function isImageName(name) {
    return /\.(?:jpe?g|png|gif|bmp)$/i.test(name) && !/^\./.test(name);
}

function pathParts(path) {
    // COMMENT-MARKER: both kinds of slash separate folders
    return path.split(/[\\/]/);
}

var ESCAPES = {
    newline: "line one\nline two",
    tab: 'a\tb',
    quote: 'it\'s',
    doubleQuote: "say \"cheese\"",
    backslash: "C:\\Photos\\2016",
    backquote: `a \` inside`
};

function debounce(fn, wait) {
    var timer = null;
    return function () {
        var self = this, args = arguments;
        clearTimeout(timer);
        timer = setTimeout(function () {
            timer = null;
            fn.apply(self, args);
        }, wait);
    };
}

function clamp(value, min, max) {
    return value < min ? min : value > max ? max : value;
}

function percent(part, whole) {
    if (whole === 0) {
        return '0 %';
    }
    return Math.round(part / whole * 100) + ' %';
}

var keys = {
    LEFT: 37, UP: 38, RIGHT: 39, DOWN: 40,
    ENTER: 13, ESCAPE: 27
};

Gallery.prototype.keydown = function (event) {
    switch (event.keyCode) {
    case keys.LEFT:
        this.select(this.selected - 1);
        break;
    case keys.RIGHT:
        this.select(this.selected + 1);
        break;
    case keys.ESCAPE:
        this.select(-1);
        break;
    default:
        return true;
    }
    event.preventDefault();
    return false;
};

Gallery.prototype.select = function (index) {
    this.selected = clamp(index, -1, this.photos.length - 1);
    this.emit('selected', this.selected);
};

/* COMMENT-MARKER ** stars inside ** a comment */
Gallery.prototype.summary = function () {
    var total = 0;
    for (var i = 0; i < this.photos.length; i++) total += this.photos[i].size;
    return this.photos.length + ' photos, ' + Math.round(total / 1048576) + ' MiB';
};

Gallery.prototype.find = function (pattern) {
    var needle = new RegExp(pattern.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'), 'i');
    return this.photos.filter(function (photo) { return needle.test(photo.name); });
};

var isEven = function (n) { return n % 2 === 0; };
var negate = function (f) { return function () { return !f.apply(this, arguments); }; };
var isOdd = negate(isEven);

var x = 10, y = 3;
var z = x++ + +y;
var w = x - - y;
var v = - -x;
var u = typeof x === 'number' ? x : 0;
var bits = ~x & 0xff | y << 2 >>> 1;

if (typeof module !== 'undefined' && module.exports) {
    module.exports = {
        Gallery: Gallery,
        render: render,
        parseSize: parseSize,
        splitWords: splitWords,
        isImageName: isImageName,
        pathParts: pathParts,
        describe: describe,
        delta: delta,
        bump: bump,
        lower: lower,
        ratio: ratio,
        scaled: scaled,
        percent: percent,
        template: template,
        ESCAPES: ESCAPES,
        isOdd: isOdd
    };
}
// COMMENT-MARKER last line comment without a line feed